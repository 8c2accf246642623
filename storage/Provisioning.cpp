#include "storage/Provisioning.h"

#include "storage/Connection.h"
#include "storage/ExceptionSl.h"
#include "storage/SchemaText.h" // generated from data/*.sql

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>

namespace nxsl {

namespace {

namespace fs = std::filesystem;

const char *const CannotCreateFolder = "Cannot create the user folder.";
const char *const CannotCreateDatabase = "Cannot create the database.";

[[noreturn]] void Fail(const char *what, const fs::path &path, int error) {
    throw ExceptionSl(0, std::string(what) + " " + std::strerror(error), path.string());
}

// Whether anything (file, folder, dangling link) is at `path`.
bool Occupied(const fs::path &path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// Builds a database under a temporary name beside `target` with `fill`, then links it to `target` unless a file
// appeared there in the meantime. Gives true when `target` was made by this call.
bool CreateIfMissing(const fs::path &target, const std::function<void(const fs::path &)> &fill) {
    if (Occupied(target))
        return false;

    std::string name = target.filename().string();
    name.insert(0, 1, '.');
    name.append(".XXXXXX");
    std::string pattern = (target.parent_path() / name).string();
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0)
        Fail(CannotCreateDatabase, target, errno);
    ::close(descriptor);
    const fs::path temporary = pattern;

    struct RemoveTemporary {
        const fs::path &path;
        ~RemoveTemporary() { ::unlink(path.c_str()); }
    } cleanup{temporary};

    fill(temporary);
    ::chmod(temporary.c_str(), S_IRUSR | S_IWUSR);
    // link() refuses an existing target, so a database that another provisioning made first is kept.
    if (::link(temporary.c_str(), target.c_str()) != 0) {
        if (errno == EEXIST)
            return false;
        Fail(CannotCreateDatabase, target, errno);
    }
    return true;
}

void CreateSchema(const fs::path &path, std::string_view schema) {
    Connection connection(path.string());
    connection.Execute("%.*s", static_cast<int>(schema.size()), schema.data());
}

void CopyDatabase(const fs::path &source, const fs::path &destination) {
    std::error_code error;
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
    if (error)
        Fail(CannotCreateDatabase, destination, error.value());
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
        std::error_code error;
        if (folder.has_parent_path())
            fs::create_directories(folder.parent_path(), error);
        if (error)
            Fail(CannotCreateFolder, folder.parent_path(), error.value());
        if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
            Fail(CannotCreateFolder, folder, errno);
        ::chmod(folder.c_str(), S_IRWXU); // mkdir's mode is narrowed by the umask
        report.folderCreated = true;
    }
    if (!fs::is_directory(folder))
        Fail(CannotCreateFolder, folder, ENOTDIR);

    // 2) config.db with its schema.
    report.configCreated =
        CreateIfMissing(folder / "config.db", [](const fs::path &path) { CreateSchema(path, ConfigSchemaSql()); });

    // 3) edid.db: the built dictionary when there is one, else its schema without rows.
    const bool haveBuilt = !builtDictionary.empty() && fs::is_regular_file(builtDictionary);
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
