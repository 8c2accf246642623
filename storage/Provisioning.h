#pragma once

#include <filesystem>
#include <string_view>

namespace nxsl {

//! The SQL that creates the tables of config.db (built from data/config-schema.sql).
std::string_view ConfigSchemaSql();
//! The SQL that creates the tables of edid.db (built from data/edid-schema.sql).
std::string_view DictionarySchemaSql();

//! What one provisioning did.
struct ProvisionReport {
    bool folderCreated = false;     //!< the per-user folder did not exist and was created
    bool configCreated = false;     //!< config.db was missing and was created with its schema
    bool dictionaryCopied = false;  //!< edid.db was missing and was copied from the built dictionary
    bool dictionaryCreated = false; //!< edid.db was missing and was created with its schema only
};

//! Prepares the per-user folder for a first start: creates `folder` (mode 0700, missing parents with the
//! default mode) and, only where the file is missing, `config.db` with its schema and `edid.db`: a copy of
//! `builtDictionary` when that file exists, else the dictionary schema without rows. An existing folder keeps
//! its mode and an existing file, whatever it holds, is never overwritten or altered. Each database is built
//! under a temporary name and linked into place only when it is complete, so a concurrent provisioning or a
//! failure part way never leaves a half-made database behind.
//! Throws ExceptionSl (code 0 for a file-system failure, with the path) when the folder or a file cannot be made.
ProvisionReport ProvisionUserFolder(const std::filesystem::path &folder,
                                    const std::filesystem::path &builtDictionary = {});

} // namespace nxsl
