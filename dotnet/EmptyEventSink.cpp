#include "dotnet/EmptyEventSink.h"

#include <iostream>

namespace nxedi {

EmptyEventSink::EmptyEventSink(bool debug) : EventSink(debug) {
    // OnColumn and OnCell keep the base behaviour, which does nothing: the run need not report the table.
    SetTableShown(false);
}

EmptyEventSink::~EmptyEventSink() {
    // The detail lines reach the host's console before Execute returns, also when the run failed.
    if (IsDebug())
        std::cout.flush();
}

void EmptyEventSink::OnMessage(const std::string & /*text*/) {}

void EmptyEventSink::OnDebugMessage(const std::string &text) {
    if (IsDebug())
        std::cout << text << '\n';
}

void EmptyEventSink::OnProgressStart(int /*total*/) {}

void EmptyEventSink::OnProgress(int /*position*/) {}

void EmptyEventSink::BeginUpdate() {}

void EmptyEventSink::EndUpdate() {}

} // namespace nxedi
