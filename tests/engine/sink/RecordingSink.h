#pragma once

#include "engine/sink/EventSink.h"

#include <string>
#include <vector>

namespace parvolin::test {

//! A sink that keeps everything a run tells it; it can ask the run to stop after a number of progress calls.
class RecordingSink : public nxedi::EventSink {
public:
    explicit RecordingSink(bool debug = true) : EventSink(debug) {}

    void OnMessage(const std::string &text) override { messages.push_back(text); }
    void OnDebugMessage(const std::string &text) override {
        if (IsDebug())
            debugMessages.push_back(text);
    }
    void OnProgressStart(int total) override { progressTotal = total; }
    void OnProgress(int position) override { progress.push_back(position); }
    bool IsStopRequested() override { return stopAfter >= 0 && static_cast<int>(progress.size()) >= stopAfter; }
    void OnColumn(int column, const std::string &segment, const std::string &name) override {
        columns.push_back(std::to_string(column) + ":" + segment + ":" + name);
    }
    void OnCell(int column, int row, const std::string &, const char *value) override {
        cells.push_back(std::to_string(row) + "," + std::to_string(column) + "=" + (value ? value : "<null>"));
    }
    void BeginUpdate() override {}
    void EndUpdate() override {}

    std::vector<std::string> messages;
    std::vector<std::string> debugMessages;
    std::vector<int> progress;
    int progressTotal = -1;
    int stopAfter = -1; //!< stop once this many progress calls were made; -1 never
    std::vector<std::string> columns;
    std::vector<std::string> cells;
};

} // namespace parvolin::test
