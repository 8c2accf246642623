#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace nxsl {

//! The SQL that creates the tables of config.db (built from data/config-schema.sql).
std::string_view ConfigSchemaSql();
//! The SQL that creates the tables of edid.db (built from data/edid-schema.sql).
std::string_view DictionarySchemaSql();

//! The application id in the header of every dictionary database that the dictionary converter writes. Its user
//! version holds the stamp of what the database was converted from, so a per-user copy can tell that the
//! programs' dictionary has changed since it was made.
inline constexpr std::uint32_t kDictionaryMark = 0x50764463;

//! The stamp of a dictionary database the converter wrote (never 0); 0 for any other file, a missing one
//! included. Reads the file's header only.
std::uint32_t DictionaryStamp(const std::filesystem::path &database);

//! Where provisioning takes the dictionary of a per-user folder from.
class DictionarySource {
public:
    virtual ~DictionarySource() = default;
    //! The stamp of the dictionary that WriteTo writes; 0 when it is not a converted one.
    virtual std::uint32_t Stamp() const = 0;
    //! Writes the complete dictionary database into `path`, an empty file. Throws ExceptionSl.
    virtual void WriteTo(const std::filesystem::path &path) const = 0;
    //! What the dictionary is made from, as a path for messages.
    virtual std::string Origin() const = 0;
};

//! A dictionary database that lies ready (built at install beside the programs), copied as it is.
class DictionaryFile : public DictionarySource {
public:
    explicit DictionaryFile(std::filesystem::path database) : database(std::move(database)) {}
    std::uint32_t Stamp() const override;
    void WriteTo(const std::filesystem::path &path) const override;
    std::string Origin() const override;

private:
    std::filesystem::path database;
};

//! What one provisioning did.
struct ProvisionReport {
    bool folderCreated = false;      //!< the per-user folder did not exist and was created
    bool configCreated = false;      //!< config.db was missing and was created with its schema
    bool dictionaryCopied = false;   //!< edid.db was missing and was made from the dictionary source
    bool dictionaryCreated = false;  //!< edid.db was missing and was created with its schema only
    bool dictionaryReplaced = false; //!< edid.db held an earlier dictionary of the programs and now the source's
    //! Why an earlier dictionary that should have been replaced stays (it still works); empty otherwise.
    std::string dictionaryKept;
};

//! Prepares the per-user folder: creates `folder` (mode 0700, missing parents with the default mode) and, only
//! where the file is missing, `config.db` with its schema and `edid.db`: the dictionary of `source` when there is
//! one, else the dictionary schema without rows. An existing folder keeps its mode and an existing config.db,
//! whatever it holds, is never overwritten or altered.
//!
//! An existing edid.db is replaced by the source's dictionary only when it is an earlier dictionary of the
//! programs themselves: one the converter wrote with another stamp than the source's, or one of the versions
//! before the stamp, which are known by their element ids that carry the standard ("X12:", "UN:"). So an upgrade
//! brings every user the new dictionary at the next provisioning, and a dictionary a user made stays. Failing to
//! replace it is no failure: the earlier dictionary stays and the report says why.
//!
//! Each database is built under a temporary name and linked or renamed into place only when it is complete, so
//! a concurrent provisioning or a failure part way never leaves a half-made database behind.
//! Throws ExceptionSl (code 0 for a file-system failure, with the path) when the folder or a file cannot be made.
ProvisionReport ProvisionUserFolder(const std::filesystem::path &folder, const DictionarySource *source);

//! ProvisionUserFolder with the dictionary database `builtDictionary` as the source, when that file exists.
ProvisionReport ProvisionUserFolder(const std::filesystem::path &folder,
                                    const std::filesystem::path &builtDictionary = {});

} // namespace nxsl
