#pragma once

#include "engine/sink/EventSink.h"

#include <chrono>

class MainFrm;

//! The desktop's event sink: run messages go to the translation log, progress to the status bar's gauge, the
//! finished table to the results grid, and the window's Stop tool to the engine's stop query. One sink is built
//! for each run.
//!
//! The window stays alive by yielding to the event loop from the progress callbacks. A yield costs far more
//! than a progress step, so one is skipped when the previous one was less than YieldInterval ago; the stop
//! query itself answers at every progress point. While the table's cells arrive (no progress calls), the sink
//! yields on the same clock, so the window repaints and shows the records as they come.
class ediGUIEventSink : public nxedi::EventSink {
public:
    static constexpr std::chrono::milliseconds YieldInterval{20};
    //! The grid grows (and repaints in full) at most this often while the records arrive.
    static constexpr std::chrono::milliseconds GridInterval{250};

    ediGUIEventSink(MainFrm &frame, bool debug);
    ~ediGUIEventSink() override;

    void OnMessage(const std::string &text) override;
    void OnDebugMessage(const std::string &text) override;
    void OnProgressStart(int total) override;
    void OnProgress(int position) override;
    bool IsStopRequested() override;
    void OnColumn(int column, const std::string &segment, const std::string &name) override;
    void OnCell(int column, int row, const std::string &name, const char *value) override;
    void BeginUpdate() override;
    void EndUpdate() override;

    //! With `on` set, run messages and debug messages go nowhere: for a run made again only to show its table.
    void SetQuiet(bool on) { quiet = on; }

    //! Yields taken so far (for the benchmark).
    long Yields() const { return yields; }

private:
    //! Shows pending log lines and records, then yields, unless the last yield was too recent and `force` is
    //! false.
    void Yield(bool force);

    MainFrm &frame;
    std::chrono::steady_clock::time_point lastYield;
    std::chrono::steady_clock::time_point lastGridSync;
    //! Cells since the clock was last read.
    int cellsSinceCheck = 0;
    long yields = 0;
    bool quiet = false;
};
