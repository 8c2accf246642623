#include "engine/run/ProtectedOutput.h"

#include "engine/output/OutputFile.h"
#include "engine/run/FindingsReport.h"
#include "engine/run/RunMessages.h"
#include "storage/ExceptionEdi.h"

#include <filesystem>
#include <system_error>

namespace nxedi {

// SQLite names a database's companion files after the database's path with its symbolic links resolved, so both
// spellings of the database count.
bool NamesDatabaseCompanion(const std::string &output, const std::string &database) {
    if (database.empty())
        return false;
    std::string resolved;
    try {
        std::error_code failed;
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(database, failed);
        if (!failed)
            resolved = canonical.string();
    } catch (const std::exception &) {
        // A path that cannot be resolved is compared as given.
    }
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        if (NamesSameFile(output, database + suffix) || (!resolved.empty() && NamesSameFile(output, resolved + suffix)))
            return true;
    }
    return false;
}

namespace {

//! The run's message for a `path` that names the interchange, a database or a database's companion file; null
//! for any other path.
const char *ProtectedFileText(const std::string &path, const std::string &inputPath, const std::string &configPath,
                              const std::string &dictionaryPath) {
    if (NamesSameFile(path, inputPath))
        return messages::outputIsInput;
    if (NamesSameFile(path, configPath))
        return messages::outputIsMapDatabase;
    if (NamesSameFile(path, dictionaryPath))
        return messages::outputIsDictionary;
    if (NamesDatabaseCompanion(path, configPath))
        return messages::outputIsMapDatabaseFile;
    if (NamesDatabaseCompanion(path, dictionaryPath))
        return messages::outputIsDictionaryFile;
    return nullptr;
}

} // namespace

void RefuseProtectedOutput(const std::string &output, const std::string &inputPath, const std::string &configPath,
                           const std::string &dictionaryPath) {
    if (const char *text = ProtectedFileText(output, inputPath, configPath, dictionaryPath))
        throw ExceptionEdi(text);
}

void RefuseProtectedFindings(const std::string &findings, const std::string &output, const std::string &inputPath,
                             const std::string &configPath, const std::string &dictionaryPath) {
    if (findings.empty())
        return;
    if (NamesSameFile(findings, output) || ProtectedFileText(findings, inputPath, configPath, dictionaryPath))
        throw ExceptionEdi(FindingsReport::kFindingsProtected);
}

} // namespace nxedi
