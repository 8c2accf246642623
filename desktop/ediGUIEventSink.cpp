/*
 * Passes the engine's callbacks on to the main window and runs the event loop from inside them.
 * Yield is the meeting point: it has the frame show its pending output, then lets events in. Two
 * times steer it, one spacing the yields and one spacing the slower grid updates.
 */
#include "desktop/ediGUIEventSink.h"

#include "desktop/MainFrm.h"
#include "desktop/axStatusBar.h"

#include <wx/app.h>
#include <wx/utils.h>

namespace {

//! Cells between two looks at the clock while the table arrives.
constexpr int kCellsPerClockCheck = 4096;

} // namespace

ediGUIEventSink::ediGUIEventSink(MainFrm &frame, bool debug) : EventSink(debug), frame(frame) {}

ediGUIEventSink::~ediGUIEventSink() = default;

void ediGUIEventSink::OnMessage(const std::string &text) {
    if (!quiet)
        frame.AppendLog(text);
}

void ediGUIEventSink::OnDebugMessage(const std::string &text) {
    if (IsDebug() && !quiet)
        frame.AppendLog(text);
}

void ediGUIEventSink::OnProgressStart(int total) {
    // The extra 10 keeps the gauge short of full at the last step: a total of 90 gives a range of
    // 100, so position 90 shows 90 %.
    frame.StatusBar()->SetProgressRange(total + 10);
    Yield(true);
}

void ediGUIEventSink::OnProgress(int position) {
    // The final 0 of a run always reaches the gauge; steps in between only when the window yields.
    if (position == 0) {
        frame.StatusBar()->SetProgressValue(0);
        Yield(false);
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastYield < YieldInterval)
        return;
    frame.StatusBar()->SetProgressValue(position);
    Yield(true);
}

bool ediGUIEventSink::IsStopRequested() {
    return frame.IsStopRequested();
}

void ediGUIEventSink::OnColumn(int column, const std::string &segment, const std::string &name) {
    frame.AddResultField(column, segment, name);
}

void ediGUIEventSink::OnCell(int column, int row, const std::string &, const char *value) {
    frame.SetResultCell(column, row, value);
    if (++cellsSinceCheck < kCellsPerClockCheck)
        return;
    cellsSinceCheck = 0;
    Yield(false);
}

// Batches hold back the grid's repainting, so each BeginUpdate needs its EndUpdate.
void ediGUIEventSink::BeginUpdate() {
    frame.ResultsGrid()->BeginBatch();
    frame.lastRecordIndex = -1;
}

void ediGUIEventSink::EndUpdate() {
    frame.ResultsGrid()->EndBatch();
}

void ediGUIEventSink::Yield(bool force) {
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastYield < YieldInterval)
        return;
    const bool grid = now - lastGridSync >= GridInterval;
    if (grid)
        lastGridSync = now;
    frame.FlushRunOutput(grid);
    // Other windows take no input during the yield; the frame still does, so a click on Stop gets
    // through.
    wxSafeYield(&frame, false);
    ++yields;
    // Read again after the yield, so the time spent on events does not count towards the next
    // interval.
    lastYield = std::chrono::steady_clock::now();
}
