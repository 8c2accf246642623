/*
 * Gives front ends a default voice on standard output, with messages as lines and progress as
 * dots, while table callbacks discard what they get.
 */
#include "engine/sink/EventSink.h"

#include <iostream>

namespace nxedi {

EventSink::EventSink(bool debug) : debug(debug) {}

EventSink::~EventSink() = default;

void EventSink::OnMessage(const std::string &text) {
    std::cout << text << '\n';
}

void EventSink::OnDebugMessage(const std::string &text) {
    // Asks the virtual IsDebug() instead of reading the field, so a sink that overrides it also
    // decides what is printed here.
    if (IsDebug()) {
        std::cout << text << '\n';
    }
}

void EventSink::OnProgressStart(int /*total*/) {
    std::cout << '\n';
}

void EventSink::OnProgress(int position) {
    if (position > 0) {
        std::cout << '.';
    }
}

bool EventSink::IsStopRequested() {
    return false;
}

bool EventSink::IsDebug() {
    return debug;
}

void EventSink::SetDebug(bool flag) {
    debug = flag;
}

void EventSink::OnColumn(int /*column*/, const std::string & /*segment*/, const std::string & /*name*/) {}

void EventSink::OnCell(int /*column*/, int /*row*/, const std::string & /*name*/, const char * /*value*/) {}

} // namespace nxedi
