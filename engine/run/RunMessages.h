#pragma once

namespace nxedi::messages {

//! Start of the line that opens every run; the local time follows.
inline constexpr const char *processingStarted = "Processing started at: ";
//! Detail message after the loop-detection pass.
inline constexpr const char *detectedLooping = "Detected looping.";
//! Last message of a run that completed.
inline constexpr const char *complete = "COMPLETE";
//! Last message of a run that failed because the user asked it to stop.
inline constexpr const char *stop = "STOP";
//! Last message of a run that failed for any other reason.
inline constexpr const char *error = "ERROR";
//! The user asked the run to stop.
inline constexpr const char *processingStopped = "Processing stopped.";
//! An output format code outside ReportRun::ReportType.
inline constexpr const char *unknownFormat = "Unknown format.";
//! The output path names the file being translated.
inline constexpr const char *outputIsInput = "The output file is the input file; choose another output file.";
//! The output path names the map database.
inline constexpr const char *outputIsMapDatabase =
    "The output file is the map database config.db; choose another output file.";
//! The output path names the dictionary database.
inline constexpr const char *outputIsDictionary =
    "The output file is the dictionary database edid.db; choose another output file.";
//! The table's output would pass the run's limit: "The output would have " N " bytes, more than the " M " bytes
//! allowed for this input (" F " times its " K " bytes, and " A " more); a larger output factor allows more."
inline constexpr const char *outputTooLargeStart = "The output would have ";
inline constexpr const char *outputTooLargeLimit = " bytes, more than the ";
inline constexpr const char *outputTooLargeFactor = " bytes allowed for this input (";
inline constexpr const char *outputTooLargeInput = " times its ";
inline constexpr const char *outputTooLargeAllowance = " bytes, and ";
inline constexpr const char *outputTooLargeEnd = " more); a larger output factor allows more.";
//! The output path names a file SQLite keeps beside the map database (its journal, write-ahead log or index).
inline constexpr const char *outputIsMapDatabaseFile =
    "The output file belongs to the map database config.db; choose another output file.";
//! The output path names a file SQLite keeps beside the dictionary database.
inline constexpr const char *outputIsDictionaryFile =
    "The output file belongs to the dictionary database edid.db; choose another output file.";
//! What the sink is told about a failure that is neither the engine's nor the storage layer's.
inline constexpr const char *unexpectedFailure =
    "Error during processing. Make sure input file and output directories exist.";

} // namespace nxedi::messages
