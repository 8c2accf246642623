#include "engine/table/TableTransfer.h"

#include "engine/sink/EventSink.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/SegmentCursor.h"
#include "engine/table/ResultTable.h"
#include "engine/table/TableTransferParts.h"
#include "engine/table/TableTransferWalk.h"
#include "engine/table/ValueDecoder.h"
#include "storage/Connection.h"
#include "storage/ExceptionEdi.h"
#include "storage/TableMappings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <thread>

namespace nxedi {

namespace {

constexpr const char *beforeLoadMap = "Before load map.";
constexpr const char *afterLoadMap = "After load map.";
constexpr const char *processingStopped = "Processing stopped.";
constexpr const char *writingOutput = "Writing output...";
constexpr const char *valuesNotWrittenBefore = "Values not written: [ ";
constexpr const char *valuesNotWrittenAfter = " ]. A column already had a value in the same record.";

//! At most this many segments decide the key.
constexpr int loopDetectionSegments = 350;
//! The sink is called every this many segments plus one.
constexpr int progressInterval = 30;
//! Tokens between two calls of the walked-tokens handler, at least, as in a range of a walk on several threads:
//! counted in tokens, not segments, so that a file of few very wide segments lets go of them too.
constexpr int walkedInterval = 16384;
//! Documents of at least this many segments are walked on threads of their own beside the table's filling.
constexpr int twoThreadsFrom = 20000;
//! The threads of a pass over such a document, at most: four walk while this one fills the table, which keeps up
//! with four (a fifth walker gains nothing more).
constexpr unsigned defaultPassThreads = 5;

} // namespace

void TableTransfer::StartPass(const EdiDocument &document) {
    if (cursorDocument != &document || !decoder)
        decoder = std::make_unique<ValueDecoders>(document);
    cursorDocument = &document;
    partyLabel = nullptr;
}

void TableTransfer::CheckProgress(int &ticks, int position, EventSink &sink) const {
    if (++ticks <= progressInterval)
        return;
    sink.OnProgress(position);
    if (sink.IsStopRequested())
        throw ExceptionEdi(processingStopped);
    ticks = 0;
}

void TableTransfer::DetectLoops(const EdiDocument &document, ResultTable &table, TableMappings &mappings,
                                EventSink &sink, const std::string &mapName) {
    SegmentCursor cursor = document.GetCursor();
    const std::string identity = document.GetIdentity();
    sink.OnDebugMessage(beforeLoadMap);
    if (mapName.empty())
        mappings.LoadByIdentity(identity);
    else
        mappings.LoadByName(mapName);
    sink.OnDebugMessage(afterLoadMap);
    TellCodings(mappings);
    // Names and map decisions belong to the map just loaded.
    tags.clear();
    shortTags.fill({});
    slotStore.clear();
    detailedSlotStore.clear();

    nxsl::Connection dictionaryDatabase(dictionaryPath);
    StartPass(document);
    int segments = 0;
    int ticks = 0;
    while (cursor.Next()) {
        if (++segments > loopDetectionSegments)
            break;
        CheckProgress(ticks, 0, sink);
        WalkFields(cursor, mappings, [&](FieldSlot &slot, std::string_view, bool) {
            if (IsUsed(slot, mappings) && slot.field != nullptr)
                table.AddLoopOccurrence(*slot.field);
        });
    }
}

void TableTransfer::LetGoOfWalked(int &walkedUpTo, const SegmentCursor &cursor) const {
    if (cursor.GetIndex() - walkedUpTo < walkedInterval || !walkedTokens)
        return;
    walkedUpTo = cursor.GetIndex();
    walkedTokens(walkedUpTo);
}

int TableTransfer::WalkIntoTable(const EdiDocument &document, ResultTable &table, TableMappings &mappings,
                                 EventSink &sink) {
    SegmentCursor cursor = document.GetCursor();
    int segments = 0;
    int ticks = 0;
    int walkedUpTo = 0;
    std::string decoded;
    while (cursor.Next()) {
        ++segments;
        CheckProgress(ticks, segments, sink);
        LetGoOfWalked(walkedUpTo, cursor);
        table.SetSegmentNumber(segments);
        const ValueDecoder &values = decoder->At(document.GetTokenStart(cursor.GetIndex()));
        WalkFields(cursor, mappings, [&](FieldSlot &slot, std::string_view raw, bool inDocument) {
            if (!IsUsed(slot, mappings))
                return;
            bool asWritten = false;
            const std::string_view text = FieldText(slot, raw, inDocument, values, decoded, asWritten);
            FillField(slot, document, text, asWritten ? ValueForm::AsWritten : ValueForm::Copy, table, mappings, sink);
        });
    }
    return segments;
}

void TableTransfer::ForgetWalk() {
    tags.clear();
    shortTags.fill({});
    std::deque<FieldSlot>().swap(slotStore);
    std::deque<DetailedSlot>().swap(detailedSlotStore);
    partyLabel = nullptr;
}

void TableTransfer::Transfer(const EdiDocument &document, ResultTable &table, TableMappings &mappings, EventSink &sink,
                             const std::string &) {
    mappings.ResetCurrentCounts();
    nxsl::Connection dictionaryDatabase(dictionaryPath);
    StartPass(document);
    sink.OnProgressStart(document.GetSegmentCount());
    unsigned threads = passThreads;
    if (threads == 0) {
        threads = document.GetSegmentCount() < twoThreadsFrom
                      ? 1
                      : std::clamp(std::thread::hardware_concurrency(), 1u, defaultPassThreads);
    }
    const int segments = threads <= 1   ? WalkIntoTable(document, table, mappings, sink)
                         : threads == 2 ? WalkBesideTable(document, table, mappings, sink)
                                        : WalkInRanges(document, table, mappings, sink, threads - 1);
    // What the walk worked out is let go before the table is written: a file of very many fields has as many
    // slots. A later pass works it out again.
    ForgetWalk();
    if (sink.IsStopRequested())
        return;
    mappings.Save();
    const std::string &name = mappings.MapName();
    std::string summary = "Map: [ ";
    summary += name;
    std::array<char, 128> counts{};
    std::snprintf(counts.data(), counts.size(), " ]. Total  segments: [ %i ]. Total output blocks or lines: [ %i ].",
                  segments, table.GetRowCount());
    summary += counts.data();
    sink.OnMessage(summary);
    // The row rule keeps the first value of a column in a record; what it had to leave out is said, not hidden.
    if (table.GetValuesNotWritten() > 0) {
        std::string notWritten = valuesNotWrittenBefore;
        notWritten += std::to_string(table.GetValuesNotWritten());
        notWritten += valuesNotWrittenAfter;
        sink.OnMessage(notWritten);
    }
    sink.OnMessage(writingOutput);
}

} // namespace nxedi
