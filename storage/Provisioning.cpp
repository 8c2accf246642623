#include "storage/Provisioning.h"

#include "storage/Connection.h"
#include "storage/ExceptionSl.h"
#include "storage/ProvisioningFiles.h"
#include "storage/Query.h"
#include "storage/SchemaText.h" // generated from data/*.sql

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

namespace nxsl {

namespace {

namespace fs = std::filesystem;

const char *const CannotCreateFolder = "Cannot create the user folder.";
const char *const CannotCreateDatabase = "Cannot create the database.";

[[noreturn]] void Fail(const char *what, const fs::path &path, const std::error_code &error) {
    throw ExceptionSl(0, std::string(what) + " " + error.message(), PathText(path));
}

//! A file beside a target, made under a temporary name, removed at the end unless it was put in place.
class TemporaryBeside {
public:
    explicit TemporaryBeside(const fs::path &target) {
        if (const std::error_code error = CreateTemporaryBeside(target, path))
            Fail(CannotCreateDatabase, target, error);
    }
    ~TemporaryBeside() { RemoveFile(path); }
    TemporaryBeside(const TemporaryBeside &) = delete;
    TemporaryBeside &operator=(const TemporaryBeside &) = delete;

    fs::path path;
};

// Builds a database under a temporary name beside `target` with `fill`, then puts it in place as `target` unless
// a file appeared there in the meantime. Gives true when `target` was made by this call.
bool CreateIfMissing(const fs::path &target, const std::function<void(const fs::path &)> &fill) {
    if (Occupied(target))
        return false;

    const TemporaryBeside temporary(target);
    fill(temporary.path);
    MakePrivateFile(temporary.path);
    bool existed = false;
    if (const std::error_code error = PlaceIfAbsent(temporary.path, target, existed))
        Fail(CannotCreateDatabase, target, error);
    return !existed;
}

// Whether the dictionary database at `path` is an earlier one of the programs' own, which the dictionary of
// `source` replaces: a converted one of another stamp, or one of the versions before the stamp, whose element
// ids carry their standard. A file that is no dictionary is a user's, whatever it holds.
bool IsEarlierDictionary(const fs::path &path, std::uint32_t sourceStamp) {
    const std::uint32_t stamp = DictionaryStamp(path);
    if (stamp != 0)
        return stamp != sourceStamp;
    try {
        Connection connection(PathText(path));
        Query query(connection);
        return query.Exists("SELECT 1 FROM ediElements WHERE substr(elemId, 1, 3) = 'UN:'") &&
               query.Exists("SELECT 1 FROM ediElements WHERE substr(elemId, 1, 4) = 'X12:'");
    } catch (const ExceptionSl &) {
        return false;
    }
}

// Puts the source's dictionary in place of the earlier one at `target`. Gives the reason when it cannot.
std::string ReplaceDictionary(const fs::path &target, const DictionarySource &source) {
    try {
        const TemporaryBeside temporary(target);
        source.WriteTo(temporary.path);
        MakePrivateFile(temporary.path);
        if (const std::error_code error = ReplaceWith(temporary.path, target))
            return error.message();
        return {};
    } catch (const ExceptionSl &failure) {
        return failure.GetString();
    }
}

void CreateSchema(const fs::path &path, std::string_view schema) {
    Connection connection(PathText(path));
    connection.Execute("%.*s", static_cast<int>(schema.size()), schema.data());
}

//! A number of the database header: four bytes, most significant first.
std::uint32_t HeaderNumber(const unsigned char *bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

} // namespace

std::uint32_t DictionaryStamp(const fs::path &database) {
    // The header of an SQLite database: its magic text, the user version at offset 60 and the application id at
    // offset 68.
    constexpr char kMagic[] = "SQLite format 3";
    unsigned char header[100];
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(PathText(database).c_str(), "rb"), &std::fclose);
    if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header ||
        std::memcmp(header, kMagic, sizeof kMagic) != 0 || HeaderNumber(header + 68) != kDictionaryMark)
        return 0;
    return HeaderNumber(header + 60);
}

std::uint32_t DictionaryFile::Stamp() const {
    return DictionaryStamp(database);
}

void DictionaryFile::WriteTo(const fs::path &path) const {
    if (const std::error_code error = CopyFileOver(database, path))
        Fail(CannotCreateDatabase, path, error);
}

std::string DictionaryFile::Origin() const {
    return PathText(database);
}

std::string_view ConfigSchemaSql() {
    return schema::Config;
}

std::string_view DictionarySchemaSql() {
    return schema::Dictionary;
}

ProvisionReport ProvisionUserFolder(const fs::path &folder, const DictionarySource *source) {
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

    // 3) edid.db: the source's dictionary when there is one, else its schema without rows.
    const fs::path dictionary = folder / "edid.db";
    const bool dictionaryMade = CreateIfMissing(dictionary, [&](const fs::path &path) {
        if (source != nullptr)
            source->WriteTo(path);
        else
            CreateSchema(path, DictionarySchemaSql());
    });
    report.dictionaryCopied = dictionaryMade && source != nullptr;
    report.dictionaryCreated = dictionaryMade && source == nullptr;

    // 4) An earlier dictionary of the programs gives way to the source's.
    if (!dictionaryMade && source != nullptr && IsRegularFile(dictionary)) {
        const std::uint32_t stamp = source->Stamp();
        if (stamp != 0 && IsEarlierDictionary(dictionary, stamp)) {
            report.dictionaryKept = ReplaceDictionary(dictionary, *source);
            report.dictionaryReplaced = report.dictionaryKept.empty();
        }
    }
    return report;
}

ProvisionReport ProvisionUserFolder(const fs::path &folder, const fs::path &builtDictionary) {
    if (builtDictionary.empty() || !IsRegularFile(builtDictionary))
        return ProvisionUserFolder(folder, static_cast<const DictionarySource *>(nullptr));
    const DictionaryFile source(builtDictionary);
    return ProvisionUserFolder(folder, &source);
}

} // namespace nxsl
