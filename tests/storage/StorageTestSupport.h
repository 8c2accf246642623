#pragma once

#include "support/TempPath.h"

#include "storage/Connection.h"
#include "storage/Provisioning.h"
#include "storage/Query.h"

#include <cstdlib>
#include <filesystem>
#include <string>

//! A fresh folder for the databases of one test, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder() : path(MakeTempFolder("parvolin-storage-")) {}
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::string &Path() const { return path; }
    std::string operator/(const std::string &name) const { return path + "/" + name; }

private:
    std::string path;
};

//! Creates a database at `path` with one of the shipped schemas.
inline void CreateDatabase(const std::string &path, std::string_view schema) {
    nxsl::Connection connection(path);
    connection.Execute("%.*s", static_cast<int>(schema.size()), schema.data());
}

//! The integer that `sql` (printf-style, no arguments) gives in its first column, first row.
inline int ScalarInt(const std::string &database, const char *sql) {
    nxsl::Connection connection(database);
    nxsl::Query query(connection);
    query.Prepare("%s", sql);
    return query.Step() ? query.GetInt(0) : -1;
}
