/*
 * Merges two streams of findings by byte offset and hands them one at a time to Emit, which counts
 * errors, prints the finding and writes its CSV line. Envelope findings are collected and sorted
 * in full first, while structure findings arrive through a callback and are passed on as they
 * come. The findings file is opened before the first check and closed after the last finding, and
 * its write failures leave as ExceptionEdi. Structure libraries live in a cache that all reports
 * of the process share under a mutex.
 */
#include "engine/run/FindingsReport.h"

#include "common/ExceptionCo.h"
#include "common/TextFile.h"
#include "engine/sink/EventSink.h"
#include "engine/structure/EdifactPartsCheck.h"
#include "engine/structure/StructureLibrary.h"
#include "engine/structure/X12StructureCheck.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/SegmentCursor.h"
#include "engine/syntax/ValidationMessage.h"
#include "engine/syntax/ValidationMessageList.h"
#include "storage/ExceptionEdi.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace nxedi {

namespace {

const char *const kFindingsUnwritable = "Unable to write findings file.";

//! The structures of a dictionary, loaded once per process for as long as the file stays the same.
std::shared_ptr<const nxst::StructureLibrary> Structures(const std::string &path) {
    static std::mutex mutex;
    static std::map<std::string,
                    std::pair<std::filesystem::file_time_type, std::shared_ptr<const nxst::StructureLibrary>>>
        loaded;
    // With the error code overload a missing file does not throw here; Load is then what meets the
    // problem.
    std::error_code error;
    // The time is taken before loading, so a file that changes during Load no longer matches its
    // entry and is loaded again next time.
    const auto changed =
        std::filesystem::last_write_time(std::filesystem::path(std::u8string(path.begin(), path.end())), error);
    // Held during Load as well, so threads asking for the same dictionary at once do not load it
    // twice.
    const std::lock_guard<std::mutex> lock(mutex);
    auto &entry = loaded[path];
    // If Load throws, the entry keeps its former state and the next call tries again.
    if (!entry.second || entry.first != changed)
        entry = {changed, nxst::StructureLibrary::Load(path)};
    return entry.second;
}

const char *SeverityName(ValidationSeverity severity) {
    switch (severity) {
    case ValidationSeverity::Warning:
        return "Warning";
    case ValidationSeverity::Info:
        return "Info";
    case ValidationSeverity::Error:
        break;
    }
    // Reached for Error and for a value outside the enumeration.
    return "Error";
}

//! `text` as UTF-8: valid sequences kept, any other byte taken as Latin-1, control characters as blanks.
std::string CleanUtf8(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte gives the sequence length; 0 marks a byte that cannot start a sequence,
        // such as a stray continuation byte.
        const std::size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (valid) {
            out.append(text, i, length);
            i += length;
        } else {
            // One Latin-1 byte becomes two bytes: 0xE9 gives 0xC3 0xA9. Only this byte is
            // consumed, so the next one is judged afresh.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
            ++i;
        }
    }
    return out;
}

// Appends the value and a comma. An empty value passes the first test and leaves an empty cell.
void Cell(std::string &line, const std::string &value) {
    // Printable ASCII without comma or quote, by far the most common, is written as it is.
    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != ',' && c != '"'; })) {
        line += value;
        line += ',';
        return;
    }
    // Cleaned before quoting: line breaks become blanks here, so a finding never spans two lines
    // of the file.
    const std::string clean = CleanUtf8(value);
    if (clean.find_first_of(",\"") == std::string::npos) {
        line += clean;
    } else {
        // Quotes inside are doubled: a"b is written as "a""b".
        line += '"';
        for (const char c : clean) {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    line += ',';
}

// Zero and negative values leave the cell empty, so a number that was not set does not show as 0.
void Number(std::string &line, std::int64_t value) {
    if (value > 0)
        line += std::to_string(value);
    line += ',';
}

//! The printable line of a finding, as envelope findings have always been printed.
std::string Printed(const nxst::Finding &finding) {
    std::string text = finding.text;
    if (!text.empty() && text.back() == '.')
        text.pop_back(); // the line puts ". " between the text and the segment
    return ValidationMessage(finding.severity, text, finding.segmentText).Format();
}

} // namespace

FindingsReport::FindingsReport(bool validate, bool structure, std::string findingsPath, std::string dictionaryPath)
    : validate(validate), structure(structure), findingsPath(std::move(findingsPath)),
      dictionaryPath(std::move(dictionaryPath)) {}

// Defined here because the header only declares TextFile, and the unique_ptr needs the complete
// type to delete it.
FindingsReport::~FindingsReport() = default;

// The order of the cells must match kHeader.
std::string FindingsReport::CsvLine(const nxst::Finding &f) {
    std::string line;
    Cell(line, SeverityName(f.severity));
    Cell(line, nxst::LevelName(f.level));
    Number(line, f.code);
    Cell(line, f.interchange);
    Cell(line, f.group);
    Cell(line, f.message);
    Number(line, f.position);
    Cell(line, f.tag);
    Cell(line, f.loop);
    Number(line, f.element);
    Number(line, f.component);
    Number(line, f.repetition);
    Cell(line, f.reference);
    Number(line, f.line);
    // Offset 0 is the file's first byte, a real place: written whenever the finding is about a segment.
    if (!f.segmentText.empty())
        line += std::to_string(f.offset);
    line += ',';
    Cell(line, f.text);
    // Drops the comma that the last Cell appended.
    line.pop_back();
    return line;
}

void FindingsReport::Emit(const nxst::Finding &finding, EventSink &sink) {
    if (finding.severity == ValidationSeverity::Error)
        ++errors;
    sink.OnMessage(Printed(finding));
    if (file) {
        try {
            file->WriteLine(CsvLine(finding));
        } catch (nxco::ExceptionCo &) {
            throw ExceptionEdi(kFindingsUnwritable);
        }
    }
}

void FindingsReport::Report(const EdiDocument &document, EventSink &sink) {
    if (!findingsPath.empty()) {
        file = std::make_unique<nxco::TextFile>();
        try {
            file->OpenWrite(findingsPath);
            file->WriteLine(kHeader);
        } catch (nxco::ExceptionCo &) {
            throw ExceptionEdi(kFindingsUnwritable);
        }
    }
    // The envelope findings are few: they are made first and merged into the structure findings by their place
    // in the file. One about the interchange as a whole keeps its place after the finding before it.
    std::vector<nxst::Finding> envelope;
    if (validate) {
        ValidationMessageList list;
        document.Validate(list);
        std::uint64_t previous = 0;
        std::int64_t line = 1;
        std::uint64_t counted = 0;
        const char *data = document.Bytes().Data();
        for (const ValidationMessage &message : list) {
            nxst::Finding finding;
            finding.severity = message.GetSeverity();
            finding.text = message.GetText() + ".";
            finding.segmentText = message.GetSegmentText();
            finding.level =
                message.GetSegmentIndex() > 0 ? nxst::FindingLevel::Segment : nxst::FindingLevel::Interchange;
            // A finding without a segment borrows the offset of the one before it, so the stable
            // sort keeps it behind that one.
            finding.offset = previous;
            if (message.GetSegmentIndex() > 0) {
                SegmentCursor cursor(&document, message.GetSegmentIndex());
                if (cursor.Next())
                    finding.tag = cursor.GetTag();
                finding.offset = document.GetTokenStart(message.GetSegmentIndex() + 1);
                // Newlines are counted onward from the previous finding; only an offset that lies
                // further back restarts from the top of the file.
                if (finding.offset < counted) {
                    line = 1;
                    counted = 0;
                }
                line += std::count(data + counted, data + finding.offset, '\n');
                counted = finding.offset;
                finding.line = line;
            }
            previous = finding.offset;
            envelope.push_back(std::move(finding));
        }
        std::stable_sort(envelope.begin(), envelope.end(),
                         [](const nxst::Finding &a, const nxst::Finding &b) { return a.offset < b.offset; });
    }
    std::size_t next = 0;
    // With envelope offsets 10 and 50 and structure offsets 30 and 50, the order is 10, 30,
    // envelope 50, structure 50.
    const auto emitEnvelopeUpTo = [&](std::uint64_t offset) {
        while (next < envelope.size() && envelope[next].offset <= offset)
            Emit(envelope[next++], sink);
    };
    if (structure) {
        const auto report = [&](const nxst::Finding &finding) {
            emitEnvelopeUpTo(finding.offset);
            Emit(finding, sink);
        };
        if (document.GetStandard() == EdiStandard::Edifact) {
            // Holding the pointer keeps the library alive during the check even if another run
            // replaces the cache entry.
            const std::shared_ptr<const nxst::StructureLibrary> library = Structures(dictionaryPath);
            nxst::CheckEdifactInParts(*library, document, report);
        } else if (document.GetStandard() == EdiStandard::X12) {
            nxst::X12StructureCheck(*Structures(dictionaryPath), report).Check(document);
        }
    }
    // Flushes what lies behind the last structure finding, or every envelope finding when no
    // structure check ran.
    emitEnvelopeUpTo(UINT64_MAX);
    if (file) {
        try {
            file->Close();
        } catch (nxco::ExceptionCo &) {
            throw ExceptionEdi(kFindingsUnwritable);
        }
    }
}

} // namespace nxedi
