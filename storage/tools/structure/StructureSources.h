#pragma once

#include <filesystem>
#include <vector>

struct sqlite3;

namespace nxdict {

//! The message structures' tables (structMessages, structSegments, structComponents, structCodes; data/README.md
//! describes them), written into the dictionary database by the same conversion, from the sources folder of the
//! dictionary:
//!   untdid-d96a/   TRSD.96A, UNCL-1.96A, UNCL-2.96A and TRMD/ (one file per message) of directory D.96A
//!   untdid-d01b/   EDSD.01B, UNCL.01B and EDMD/ (one file per message) of directory D.01B
//!   edifact/       service-structure.tsv: the service segments' elements with status and format
//! A release whose segment directory is not there is left out (a folder laid out before the structures existed).
class StructureSources {
public:
    explicit StructureSources(std::filesystem::path folder) : folder(std::move(folder)) {}

    //! Every file the structures are converted from, in the order they are read.
    std::vector<std::filesystem::path> Inputs() const;
    //! Creates the tables in `db` and writes their rows, inside the caller's transaction. Throws
    //! std::runtime_error naming the file when a source cannot be read.
    void WriteTo(sqlite3 *db) const;

private:
    std::filesystem::path folder;
};

} // namespace nxdict
