/*
 * Collects the messages of a file's runs in memory as UTF-8 lines and picks the row counts out of
 * the map summaries among them; progress and update calls have no effect.
 */
#include "batch/FolderEventSink.h"

#include "common/Utf8.h"

#include <cstdlib>
#include <string_view>

namespace nxbatch {

namespace {

// The map summary of a run ends with its row count: "... Total output blocks or lines: [ 12 ].".
constexpr std::string_view kSummaryStart = "Map: [ ";
constexpr std::string_view kRowsBefore = "Total output blocks or lines: [ ";

} // namespace

FolderEventSink::FolderEventSink(bool debug) : EventSink(debug) {
    SetTableShown(false);
}

FolderEventSink::~FolderEventSink() = default;

void FolderEventSink::OnMessage(const std::string &text) {
    nxco::Utf8::Append(text, lines);
    lines += '\n';
    // rfind from position 0 tests only the start of the text. The count follows the last
    // kRowsBefore, and strtoll stops at the blank after the digits, so "[ 12 ]" adds 12.
    if (text.rfind(kSummaryStart, 0) == 0) {
        if (const std::size_t at = text.rfind(kRowsBefore); at != std::string::npos)
            records += std::strtoll(text.c_str() + at + kRowsBefore.size(), nullptr, 10);
    }
}

void FolderEventSink::OnDebugMessage(const std::string &text) {
    if (!IsDebug())
        return;
    nxco::Utf8::Append(text, lines);
    lines += '\n';
}

void FolderEventSink::OnProgressStart(int /*total*/) {}

void FolderEventSink::OnProgress(int /*position*/) {}

void FolderEventSink::BeginUpdate() {}

void FolderEventSink::EndUpdate() {}

} // namespace nxbatch
