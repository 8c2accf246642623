#include "engine/run/ProtectedOutput.h"

#include "engine/output/OutputFile.h"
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

void RefuseProtectedOutput(const std::string &output, const std::string &inputPath, const std::string &configPath,
                           const std::string &dictionaryPath) {
    if (NamesSameFile(output, inputPath))
        throw ExceptionEdi(messages::outputIsInput);
    if (NamesSameFile(output, configPath))
        throw ExceptionEdi(messages::outputIsMapDatabase);
    if (NamesSameFile(output, dictionaryPath))
        throw ExceptionEdi(messages::outputIsDictionary);
    if (NamesDatabaseCompanion(output, configPath))
        throw ExceptionEdi(messages::outputIsMapDatabaseFile);
    if (NamesDatabaseCompanion(output, dictionaryPath))
        throw ExceptionEdi(messages::outputIsDictionaryFile);
}

} // namespace nxedi
