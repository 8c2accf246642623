#pragma once

#include "storage/TransDefinitions.h"

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace nxedi {

class EdiDocument;
class EventSink;
class TableMappings;

//! One translation at a time from an interchange file to an output file, and the EDI dictionary the
//! translations consult. Front ends keep one object for as long as they like; only the dictionary lives across
//! runs.
class ReportRun {
public:
    //! Output format code of a run.
    enum ReportType : int {
        FormatCsv = 1,         //!< CSV, a line of column names, then one line per row
        FormatCsvNoHeader = 2, //!< CSV, one line per row, no line of column names
        FormatCsvVertical = 4, //!< CSV, one line per column: its name, then its values
        FormatNone = 5,        //!< an empty output file; the table is still built, reported and the map saved
        FormatXml = 10,        //!< flat XML
        FormatJson = 11,       //!< the interchange itself as one JSON document, every value named, nothing lost
        FormatJsonLines = 12,  //!< JSON Lines: one object per message with its envelopes' facts
    };

    //! What every run may write beyond its output factor times the input's size (see
    //! TranslationOptions::GetMaxOutputFactor): a small file's table may have long names and many rows.
    static constexpr std::uint64_t kOutputAllowance = std::uint64_t{16} << 20;

    //! An empty dictionary.
    ReportRun();
    virtual ~ReportRun();
    ReportRun(const ReportRun &) = delete;
    ReportRun &operator=(const ReportRun &) = delete;

    //! Appends the dictionary of the database at `path` (edid.db) to what is held: segments, elements,
    //! sub-elements, then code definitions. The connection is closed also when a loader fails. Throws
    //! nxsl::ExceptionSl; rows read before a failure stay.
    void LoadDefinitions(const std::string &path);

    //! Translates `inputPath` into `outputPath` in `format`, with the map named `mapName` (empty: the map of the
    //! file's interchange identity), loading and saving it through `mappings`, a fresh store the caller owns.
    //! Everything is reported through `sink`: the start time, envelope findings (with the validate switch),
    //! the transfer's messages, the written table, and "COMPLETE".
    //!
    //! Gives true. Every failure is reported through the sink first (progress 0, the failure's text, then
    //! "STOP" when a stop was requested, else "ERROR") and then rethrown unchanged: ExceptionEdi (among them
    //! "Unknown format.", "Processing stopped.", "Unable to write output file." and "The output would have ...
    //! bytes, ...": a table whose output would pass the map store's output factor times the input's size and
    //! kOutputAllowance, told before the output file is touched), nxsl::ExceptionSl, or
    //! whatever else arose. A stop requested after the translation pass ends the run as a stop too, before the
    //! output file is touched. An output path that names the input file, the map database or the dictionary
    //! database is refused before anything is read. The output file appears only when complete: a failed run
    //! leaves an existing file at the output path as it was.
    bool Run(ReportType format, const char *inputPath, const char *outputPath, TableMappings &mappings,
             const std::string &dictionaryPath, EventSink &sink, const std::string &mapName);

    //! Starts reading and splitting `inputPath` on a thread of its own, for the next Run of that file: a front end
    //! that loads the dictionary meanwhile has both the sooner. That Run takes the document, or reports the
    //! failure of reading it in its own place, exactly as when it reads the file itself; a Run of another file
    //! drops it. Nothing is read when Run would refuse `outputPath` (see Run), or when no thread can be had.
    void ReadAhead(const char *inputPath, const char *outputPath, const TableMappings &mappings,
                   const std::string &dictionaryPath);

    //! The Error findings of the last run (envelope and structure); 0 when it checked nothing.
    int ErrorFindings() const { return errorFindings; }

    //! Whether a format writes the interchange itself (JSON) instead of the table: such a run walks the file once
    //! and neither loads nor saves a map.
    static bool WritesInterchange(ReportType format) { return format == FormatJson || format == FormatJsonLines; }

    //! The dictionary, read only.
    const TransDefinitions &Definitions() const { return dictionary; }

private:
    //! The envelope findings of `document` in the order they were made, one line of text each
    //! (ValidationMessage::Format); validation itself never throws.
    static std::vector<std::string> EnvelopeFindings(const EdiDocument &document);

    //! The EDI dictionary consulted for names and code meanings.
    TransDefinitions dictionary;
    int errorFindings = 0;
    //! The file ReadAhead reads, and the document it gives. Declared last: a reading still under way is waited
    //! for before anything else of the run goes.
    std::string readAheadPath;
    std::future<std::unique_ptr<EdiDocument>> readAhead;
};

} // namespace nxedi
