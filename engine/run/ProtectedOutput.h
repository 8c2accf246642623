#pragma once

#include <string>

namespace nxedi {

//! Refuses an output path `output` that names a file a translation reads or keeps: the interchange `inputPath`, the map
//! database `configPath`, the dictionary `dictionaryPath`, or the journal, write-ahead log or shared-memory index
//! SQLite keeps beside either database. Writing there would destroy the interchange or every map of the user.
//! Throws ExceptionEdi with the run's message for the file concerned; an empty path of the four names nothing.
void RefuseProtectedOutput(const std::string &output, const std::string &inputPath, const std::string &configPath,
                           const std::string &dictionaryPath);

//! Refuses a findings file `findings` (empty: none) that names the run's output or a file RefuseProtectedOutput
//! protects: the findings are written while the input is read. Throws ExceptionEdi with
//! FindingsReport::kFindingsProtected.
void RefuseProtectedFindings(const std::string &findings, const std::string &output, const std::string &inputPath,
                             const std::string &configPath, const std::string &dictionaryPath);

//! Whether `output` names one of the files SQLite keeps beside the database at `database`: its rollback journal,
//! write-ahead log and shared-memory index, named after the database with "-journal", "-wal" and "-shm". The next
//! open of the database deletes or replays such a file, so an output written there is lost, or damages the
//! database.
bool NamesDatabaseCompanion(const std::string &output, const std::string &database);

} // namespace nxedi
