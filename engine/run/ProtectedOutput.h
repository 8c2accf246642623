#pragma once

#include <string>

namespace nxedi {

//! Refuses an output path `output` that names a file a translation reads or keeps: the interchange `inputPath`, the map
//! database `configPath`, the dictionary `dictionaryPath`, or the journal, write-ahead log or shared-memory index
//! SQLite keeps beside either database. Writing there would destroy the interchange or every map of the user.
//! Throws ExceptionEdi with the run's message for the file concerned; an empty path of the four names nothing.
void RefuseProtectedOutput(const std::string &output, const std::string &inputPath, const std::string &configPath,
                           const std::string &dictionaryPath);

} // namespace nxedi
