#include "engine/run/ReportRun.h"

#include "engine/run/FindingsReport.h"

#include "common/DateTime.h"
#include "engine/json/JsonDocumentWalker.h"
#include "engine/output/CSVOutputAdapter.h"
#include "engine/output/EmptyOutputAdapter.h"
#include "engine/output/JSONOutputAdapter.h"
#include "engine/output/OutputFile.h"
#include "engine/output/OutputSize.h"
#include "engine/output/XMLOutputAdapter.h"
#include "engine/run/FindingsReport.h"
#include "engine/run/ProtectedOutput.h"
#include "engine/run/RunMessages.h"
#include "engine/sink/EventSink.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/EdiFileReader.h"
#include "engine/syntax/ValidationMessageList.h"
#include "engine/table/ResultTable.h"
#include "engine/table/TableTransfer.h"
#include "storage/Connection.h"
#include "storage/ExceptionEdi.h"
#include "storage/ExceptionSl.h"
#include "storage/TableMappings.h"

#include <cstdio>
#include <memory>
#include <system_error>

namespace nxedi {

namespace {

//! Dictionary standard numbers of edid.db.
constexpr int kX12StandardNumber = 2;
constexpr int kEdifactStandardNumber = 12;

//! The local time as "YYYY-MM-DD hh:mm:ss".
std::string NowText() {
    nxco::DateTime now;
    now.SetNow();
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.GetYear(), now.GetMonth(), now.GetDay(),
                  now.GetHour(), now.GetMinute(), now.GetSecond());
    return text;
}

//! The adapter of an output format code; creating it creates or truncates the file. Throws ExceptionEdi
//! "Unknown format." for a code outside ReportRun::ReportType, before the file is touched.
std::unique_ptr<OutputAdapter> CreateAdapter(ReportRun::ReportType format, const char *outputPath) {
    switch (format) {
    case ReportRun::FormatCsv:
        return std::make_unique<CSVOutputAdapter>(outputPath, false, true);
    case ReportRun::FormatCsvNoHeader:
        return std::make_unique<CSVOutputAdapter>(outputPath, false, false);
    case ReportRun::FormatCsvVertical:
        return std::make_unique<CSVOutputAdapter>(outputPath, true, true);
    case ReportRun::FormatNone:
        return std::make_unique<EmptyOutputAdapter>(outputPath);
    case ReportRun::FormatXml:
        return std::make_unique<XMLOutputAdapter>(outputPath);
    case ReportRun::FormatJson:
        return std::make_unique<JSONOutputAdapter>(outputPath, false);
    case ReportRun::FormatJsonLines:
        return std::make_unique<JSONOutputAdapter>(outputPath, true);
    }
    throw ExceptionEdi(messages::unknownFormat);
}

//! Refuses a table whose output in `format` would have more bytes than `factor` times `inputBytes` and
//! ReportRun::kOutputAllowance, before the output file is opened. A factor of 0 or less, and the formats that write
//! no bytes, have no limit.
void RefuseLargeOutput(ReportRun::ReportType format, const ResultTable &table, std::uint64_t inputBytes, int factor) {
    if (factor <= 0)
        return;
    OutputSize::Layout layout{};
    switch (format) {
    case ReportRun::FormatCsv:
        layout = OutputSize::Layout::CsvWithNames;
        break;
    case ReportRun::FormatCsvNoHeader:
        layout = OutputSize::Layout::CsvWithoutNames;
        break;
    case ReportRun::FormatCsvVertical:
        layout = OutputSize::Layout::CsvVertical;
        break;
    case ReportRun::FormatXml:
        layout = OutputSize::Layout::Xml;
        break;
    default:
        return;
    }
    const std::uint64_t limit = static_cast<std::uint64_t>(factor) * inputBytes + ReportRun::kOutputAllowance;
    // The bound reads no value but a column's first, the count every one: a table the bound lets pass is within the
    // limit, and the count tells the rest apart, with the bytes named in the message.
    const OutputSize size(layout);
    if (table.OutputBytesAtMost(size) <= limit)
        return;
    const std::uint64_t bytes = table.OutputBytes(size);
    if (bytes <= limit)
        return;
    std::string text = messages::outputTooLargeStart;
    text += std::to_string(bytes);
    text += messages::outputTooLargeLimit;
    text += std::to_string(limit);
    text += messages::outputTooLargeFactor;
    text += std::to_string(factor);
    text += messages::outputTooLargeInput;
    text += std::to_string(inputBytes);
    text += messages::outputTooLargeAllowance;
    text += std::to_string(ReportRun::kOutputAllowance);
    text += messages::outputTooLargeEnd;
    throw ExceptionEdi(text);
}

} // namespace

ReportRun::ReportRun() = default;

ReportRun::~ReportRun() = default;

void ReportRun::LoadDefinitions(const std::string &path) {
    nxsl::Connection connection(path);
    dictionary.LoadSegments(connection);
    dictionary.LoadElements(connection);
    dictionary.LoadSubElements(connection);
    dictionary.LoadCodeDefinitions(connection);
}

void ReportRun::ReadAhead(const char *inputPath, const char *outputPath, const TableMappings &mappings,
                          const std::string &dictionaryPath) {
    // An earlier reading, still under way or not, is waited for and dropped.
    readAhead = {};
    readAheadPath.clear();
    if (inputPath == nullptr)
        return;
    try {
        RefuseProtectedOutput(outputPath != nullptr ? outputPath : "", inputPath != nullptr ? inputPath : "",
                              mappings.ConfigPath(), dictionaryPath);
    } catch (const ExceptionEdi &) {
        return;
    }
    try {
        readAhead = std::async(std::launch::async,
                               [path = std::string(inputPath)] { return EdiFileReader().Read(path.c_str()); });
        readAheadPath = inputPath;
    } catch (const std::system_error &) {
        // No thread to be had: Run reads the file itself.
    }
}

std::vector<std::string> ReportRun::EnvelopeFindings(const EdiDocument &document) {
    ValidationMessageList list;
    document.Validate(list);
    std::vector<std::string> findings;
    findings.reserve(static_cast<std::size_t>(list.GetCount()));
    for (const ValidationMessage &message : list)
        findings.push_back(message.Format());
    return findings;
}

bool ReportRun::Run(ReportType format, const char *inputPath, const char *outputPath, TableMappings &mappings,
                    const std::string &dictionaryPath, EventSink &sink, const std::string &mapName) {
    std::unique_ptr<EdiDocument> document;
    std::unique_ptr<OutputAdapter> adapter;
    // Every handler reports the failure the same way, lets go of the document and the adapter (the adapter's
    // destructor discards a half-written file) and passes the exception on unchanged.
    const auto reportFailure = [&](const std::string &text) {
        sink.OnProgress(0);
        sink.OnMessage(text);
        sink.OnMessage(sink.IsStopRequested() ? messages::stop : messages::error);
        adapter.reset();
        document.reset();
    };
    // A reading ReadAhead started is this run's, whatever happens: a later run reads its file afresh.
    std::future<std::unique_ptr<EdiDocument>> readingAhead = std::move(readAhead);
    const bool readsThisFile = readingAhead.valid() && inputPath != nullptr && readAheadPath == inputPath;
    readAheadPath.clear();
    try {
        // 1) Start time.
        std::string started = messages::processingStarted;
        started += NowText();
        sink.OnMessage(started);

        // The output must not overwrite the input or a database.
        RefuseProtectedOutput(outputPath != nullptr ? outputPath : "", inputPath != nullptr ? inputPath : "",
                              mappings.ConfigPath(), dictionaryPath);
        // Nor must the findings file, which is written while the input is read, or be the output.
        RefuseProtectedFindings(mappings.FindingsPath(), outputPath != nullptr ? outputPath : "",
                                inputPath != nullptr ? inputPath : "", mappings.ConfigPath(), dictionaryPath);

        // 2) Read and split the file, unless that is under way already; another file's reading is dropped first.
        if (readsThisFile) {
            document = readingAhead.get();
        } else {
            readingAhead = {};
            document = EdiFileReader().Read(inputPath);
        }

        // 3) Envelope findings, and with the structure switch or a findings file every finding in file order;
        // they never stop the run.
        errorFindings = 0;
        if (mappings.IsStructure() || !mappings.FindingsPath().empty()) {
            FindingsReport findings(mappings.IsValidate(), mappings.IsStructure(), mappings.FindingsPath(),
                                    dictionaryPath);
            findings.Report(*document, sink);
            errorFindings = findings.ErrorCount();
        } else if (mappings.IsValidate()) {
            for (const std::string &finding : EnvelopeFindings(*document))
                sink.OnMessage(finding);
        }

        // JSON is written from the interchange itself as it is walked; no table and no map take part.
        if (WritesInterchange(format)) {
            adapter = CreateAdapter(format, outputPath);
            auto &json = static_cast<JSONOutputAdapter &>(*adapter);
            JsonDocumentWalker walker(
                *document, dictionary, [&json](std::string_view text) { json.WriteText(text); },
                format == FormatJsonLines);
            sink.OnProgressStart(document->GetSegmentCount());
            walker.Walk([&sink](int done) {
                sink.OnProgress(done);
                if (sink.IsStopRequested())
                    throw ExceptionEdi(messages::processingStopped);
            });
            if (sink.IsStopRequested())
                throw ExceptionEdi(messages::processingStopped);
            adapter->Close();
            sink.OnMessage(messages::complete);
            sink.OnProgress(0);
            adapter.reset();
            document.reset();
            return true;
        }

        // 4), 5) The table and the transfer, with the dictionary of the file's standard.
        ResultTable table;
        const int standardNumber =
            document->GetStandard() == EdiStandard::X12 ? kX12StandardNumber : kEdifactStandardNumber;
        TableTransfer transfer(dictionaryPath, dictionary, standardNumber);

        // 6) Loop detection loads the map; a fresh store never has a loop field yet.
        if (!mappings.HasLoopField()) {
            transfer.DetectLoops(*document, table, mappings, sink, mapName);
            sink.OnDebugMessage(messages::detectedLooping);
        }

        // 7), 8) Columns, then the translation pass, which saves the map unless a stop is pending.
        table.BuildColumns(mappings, sink);
        // The table refers to the document's bytes, not its tokens: those the pass has walked are let go.
        transfer.SetWalkedTokens([&document](int index) { document->ReleaseTokensBefore(index); });
        transfer.Transfer(*document, table, mappings, sink, mapName);
        document->ReleaseAllTokens();

        // 9) A stop still pending after the last progress point ends the run as a stop, before the output file
        // is opened: a stopped run leaves no output behind, wherever it was stopped.
        if (sink.IsStopRequested())
            throw ExceptionEdi(messages::processingStopped);

        // 10) Write the table, unless its output would be out of all proportion to the file. Close() is where late
        // write failures surface, so it comes before "COMPLETE".
        RefuseLargeOutput(format, table, static_cast<std::uint64_t>(document->Bytes().GetLength()),
                          mappings.MaxOutputFactor());
        adapter = CreateAdapter(format, outputPath);
        table.Write(*adapter, sink);
        adapter->Close();

        // 11), 12) Done.
        sink.OnMessage(messages::complete);
        sink.OnProgress(0);
        adapter.reset();
        document.reset();
        return true;
    } catch (const ExceptionEdi &failure) {
        reportFailure(failure.GetString());
        throw;
    } catch (const nxsl::ExceptionSl &failure) {
        reportFailure(failure.GetString());
        throw;
    } catch (...) {
        reportFailure(messages::unexpectedFailure);
        throw;
    }
}

} // namespace nxedi
