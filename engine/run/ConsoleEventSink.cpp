#include "engine/run/ConsoleEventSink.h"

#include "common/Utf8.h"

#include <iostream>

namespace nxedi {

ConsoleEventSink::ConsoleEventSink(bool debug) : EventSink(debug) {
    // The console shows messages only; the finished table goes to the output file.
    SetTableShown(false);
}

ConsoleEventSink::~ConsoleEventSink() = default;

// Messages can quote the interchange (its identity, validation findings, values left out): printed as UTF-8 by the
// rule of the output files.
void ConsoleEventSink::OnMessage(const std::string &text) {
    std::cout << nxco::Utf8::From(text) << '\n';
}

void ConsoleEventSink::OnDebugMessage(const std::string &text) {
    if (IsDebug())
        std::cout << nxco::Utf8::From(text) << '\n';
}

void ConsoleEventSink::OnProgressStart(int /*total*/) {}

void ConsoleEventSink::OnProgress(int /*position*/) {}

void ConsoleEventSink::BeginUpdate() {}

void ConsoleEventSink::EndUpdate() {}

} // namespace nxedi
