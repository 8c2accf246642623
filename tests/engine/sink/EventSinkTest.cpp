#include "engine/sink/EventSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The smallest sink a front end can build: it keeps every default of the base.
class DefaultSink : public nxedi::EventSink {
public:
    explicit DefaultSink(bool debug) : EventSink(debug) {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
};

// Runs `action` with standard output redirected and gives what it wrote.
std::string CaptureCout(const std::function<void()> &action) {
    std::ostringstream captured;
    std::streambuf *saved = std::cout.rdbuf(captured.rdbuf());
    try {
        action();
    } catch (...) {
        std::cout.rdbuf(saved);
        throw;
    }
    std::cout.rdbuf(saved);
    return captured.str();
}

// The defaults write to standard output: messages end with a line end, a pass start is an empty line, and
// progress is one dot per call that reports a position, with nothing for position 0. The table callbacks
// print nothing and accept a null cell value.
TEST(EventSinkDefaults, WriteToStandardOutput) {
    struct Case {
        const char *name;
        std::function<void(nxedi::EventSink &)> action;
        std::string expected;
    };
    const Case cases[] = {
        {"message", [](nxedi::EventSink &s) { s.OnMessage("COMPLETE"); }, "COMPLETE\n"},
        {"empty message", [](nxedi::EventSink &s) { s.OnMessage(""); }, "\n"},
        {"progress start", [](nxedi::EventSink &s) { s.OnProgressStart(1234); }, "\n"},
        {"progress 31", [](nxedi::EventSink &s) { s.OnProgress(31); }, "."},
        {"progress 0", [](nxedi::EventSink &s) { s.OnProgress(0); }, ""},
        {"progress negative", [](nxedi::EventSink &s) { s.OnProgress(-5); }, ""},
        {"progress run",
         [](nxedi::EventSink &s) {
             s.OnProgressStart(93);
             s.OnProgress(31);
             s.OnProgress(62);
             s.OnProgress(93);
             s.OnProgress(0);
         },
         "\n..."},
        {"column and cells",
         [](nxedi::EventSink &s) {
             s.OnColumn(0, "BEG", "BEG_Purpose_01");
             s.OnCell(0, 0, "BEG_Purpose_01", "00");
             s.OnCell(0, 1, "BEG_Purpose_01", nullptr);
         },
         ""},
    };
    for (const Case &c : cases) {
        DefaultSink sink(false);
        EXPECT_EQ(CaptureCout([&] { c.action(sink); }), c.expected) << c.name;
        EXPECT_FALSE(sink.IsStopRequested()) << c.name;
    }
}

// Detail messages follow the debug flag as it is at the time of the call.
TEST(EventSinkDefaults, DebugMessagesFollowTheFlag) {
    DefaultSink sink(false);
    EXPECT_FALSE(sink.IsDebug());
    EXPECT_EQ(CaptureCout([&] { sink.OnDebugMessage("field: 850"); }), "");

    sink.SetDebug(true);
    EXPECT_TRUE(sink.IsDebug());
    EXPECT_EQ(CaptureCout([&] { sink.OnDebugMessage("field: 850"); }), "field: 850\n");

    sink.SetDebug(false);
    EXPECT_EQ(CaptureCout([&] { sink.OnDebugMessage("Key field: PO1"); }), "");

    DefaultSink verbose(true);
    EXPECT_EQ(CaptureCout([&] { verbose.OnDebugMessage("Detected looping."); }), "Detected looping.\n");
}

// A front end that overrides IsDebug decides alone whether detail messages are shown.
TEST(EventSinkDefaults, DebugMessageAsksTheOverriddenFlag) {
    class AlwaysDebug : public DefaultSink {
    public:
        AlwaysDebug() : DefaultSink(false) {}
        bool IsDebug() override { return true; }
    };
    AlwaysDebug sink;
    EXPECT_EQ(CaptureCout([&] { sink.OnDebugMessage("After load map."); }), "After load map.\n");
}

} // namespace
