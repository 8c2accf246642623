#include "storage/Provisioning.h"

#include "storage/Connection.h"
#include "storage/ExceptionSl.h"
#include "storage/ProvisioningFiles.h"
#include "storage/SchemaText.h" // generated from data/*.sql

#include <functional>
#include <string>
#include <system_error>

namespace nxsl {

namespace {

namespace fs = std::filesystem;

const char *const CannotCreateFolder = "Cannot create the user folder.";
const char *const CannotCreateDatabase = "Cannot create the database.";

[[noreturn]] void Fail(const char *what, const fs::path &path, const std::error_code &error) {
    throw ExceptionSl(0, std::string(what) + " " + error.message(), path.string());
}

// Builds a database under a temporary name beside `target` with `fill`, then puts it in place as `target` unless
// a file appeared there in the meantime. Gives true when `target` was made by this call.
bool CreateIfMissing(const fs::path &target, const std::function<void(const fs::path &)> &fill) {
    if (Occupied(target))
        return false;

    fs::path temporary;
    if (const std::error_code error = CreateTemporaryBeside(target, temporary))
        Fail(CannotCreateDatabase, target, error);

    struct RemoveTemporary {
        const fs::path &path;
        ~RemoveTemporary() { RemoveFile(path); }
    } cleanup{temporary};

    fill(temporary);
    MakePrivateFile(temporary);
    bool existed = false;
    if (const std::error_code error = PlaceIfAbsent(temporary, target, existed))
        Fail(CannotCreateDatabase, target, error);
    return !existed;
}

void CreateSchema(const fs::path &path, std::string_view schema) {
    Connection connection(path.string());
    connection.Execute("%.*s", static_cast<int>(schema.size()), schema.data());
}

void CopyDatabase(const fs::path &source, const fs::path &destination) {
    if (const std::error_code error = CopyFileOver(source, destination))
        Fail(CannotCreateDatabase, destination, error);
}

} // namespace

std::string_view ConfigSchemaSql() {
    return schema::Config;
}

std::string_view DictionarySchemaSql() {
    return schema::Dictionary;
}

ProvisionReport ProvisionUserFolder(const fs::path &folder, const fs::path &builtDictionary) {
    ProvisionReport report;

    // 1) The folder: parents with the default mode, the folder itself private to the user.
    if (!Occupied(folder)) {
        fs::path failedAt;
        if (const std::error_code error = CreatePrivateFolder(folder, failedAt))
            Fail(CannotCreateFolder, failedAt, error);
        report.folderCreated = true;
    }
    if (!IsFolder(folder))
        Fail(CannotCreateFolder, folder, std::make_error_code(std::errc::not_a_directory));

    // 2) config.db with its schema.
    report.configCreated =
        CreateIfMissing(folder / "config.db", [](const fs::path &path) { CreateSchema(path, ConfigSchemaSql()); });

    // 3) edid.db: the built dictionary when there is one, else its schema without rows.
    const bool haveBuilt = !builtDictionary.empty() && IsRegularFile(builtDictionary);
    const bool dictionaryMade = CreateIfMissing(folder / "edid.db", [&](const fs::path &path) {
        if (haveBuilt)
            CopyDatabase(builtDictionary, path);
        else
            CreateSchema(path, DictionarySchemaSql());
    });
    report.dictionaryCopied = dictionaryMade && haveBuilt;
    report.dictionaryCreated = dictionaryMade && !haveBuilt;
    return report;
}

} // namespace nxsl
