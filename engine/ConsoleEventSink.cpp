/*
 * Prints messages to standard output, one per line, and debug messages only while IsDebug() holds;
 * progress and update notifications are accepted and do nothing.
 */
#include "engine/ConsoleEventSink.h"

#include <iostream>

namespace nxedi {

ConsoleEventSink::ConsoleEventSink(bool debug) : EventSink(debug) {}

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
