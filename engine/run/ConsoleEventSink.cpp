#include "engine/run/ConsoleEventSink.h"

#include <iostream>

namespace nxedi {

ConsoleEventSink::ConsoleEventSink(bool debug) : EventSink(debug) {
    // The console shows messages only; the finished table goes to the output file.
    SetTableShown(false);
}

ConsoleEventSink::~ConsoleEventSink() = default;

void ConsoleEventSink::OnMessage(const std::string &text) {
    std::cout << text << '\n';
}

void ConsoleEventSink::OnDebugMessage(const std::string &text) {
    if (IsDebug())
        std::cout << text << '\n';
}

void ConsoleEventSink::OnProgressStart(int /*total*/) {}

void ConsoleEventSink::OnProgress(int /*position*/) {}

void ConsoleEventSink::BeginUpdate() {}

void ConsoleEventSink::EndUpdate() {}

} // namespace nxedi
