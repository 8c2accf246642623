// The results grid's find commands: Find, Find And Bookmark and Clear Bookmarks. A search tests the grid's own
// storage (CellSearch), not the grid's cells; one that takes long yields to the event loop, shows its progress
// and stops on Escape.

#include "desktop/CellSearch.h"
#include "desktop/CommandIds.h"
#include "desktop/GridSearch.h"
#include "desktop/MainFrm.h"
#include "desktop/ResultGridTable.h"
#include "desktop/axStatusBar.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <chrono>

namespace {

const char *const kEnterSearchText = "Enter search text in Find box";
const char *const kNotFound = "Unable to find entered text.";
const char *const kSearching = "Searching... %d %%";
const char *const kStopped = "Search stopped";
const char *const kReady = "Ready";

using Clock = std::chrono::steady_clock;
using GridSearch::Outcome;

//! The command came from the menu or its accelerator (Ctrl+F), not from the toolbar or the Find box.
bool FromMenu(const wxCommandEvent &event) {
    return event.GetEventType() == wxEVT_MENU && wxDynamicCast(event.GetEventObject(), wxMenu) != nullptr;
}

//! The search's test of the grid cell (row, col) in the view shown: the vertical view swaps records and fields.
auto GridCellTest(const nxgui::CellSearch &search, bool vertical) {
    return [&search, vertical](int row, int col) {
        return vertical ? search.Matches(col, row) : search.Matches(row, col);
    };
}

wxString BookmarkedText(std::size_t count) {
    return wxString::Format(count == 1 ? "%zu cell bookmarked" : "%zu cells bookmarked", count);
}

} // namespace

//! One search of the window, from start to end. While it lives, the window is searching: a second search, a run
//! and every other command that would change the results are refused; the commands that only show panes, the
//! help or close the window still work (a close waits for the search, which it stops). Once the search has run
//! `searchQuietSeconds`, each Pace lets the event loop run (every `searchYieldSeconds`), so the window repaints
//! and takes keys, and shows the progress in the status bar; Escape stops the search.
class MainFrm::SearchScope {
public:
    explicit SearchScope(MainFrm &frame) : frame(frame), command(frame), started(Clock::now()) {
        frame.searching = true;
        frame.Bind(wxEVT_CHAR_HOOK, &SearchScope::OnKey, this);
        frame.Bind(wxEVT_MENU, &SearchScope::OnCommand, this);
        frame.Bind(wxEVT_TEXT_ENTER, &SearchScope::OnCommand, this);
        frame.Bind(wxEVT_CHOICE, &SearchScope::OnCommand, this);
    }

    ~SearchScope() {
        frame.Unbind(wxEVT_CHAR_HOOK, &SearchScope::OnKey, this);
        frame.Unbind(wxEVT_MENU, &SearchScope::OnCommand, this);
        frame.Unbind(wxEVT_TEXT_ENTER, &SearchScope::OnCommand, this);
        frame.Unbind(wxEVT_CHOICE, &SearchScope::OnCommand, this);
        frame.searching = false;
        if (stopped)
            frame.SetStatusText(kStopped, 0);
        else if (yielded)
            frame.SetStatusText(statusBefore, 0);
    }

    SearchScope(const SearchScope &) = delete;
    SearchScope &operator=(const SearchScope &) = delete;

    //! The pace of a step that makes up the share `from` to `to` of the whole search.
    GridSearch::Pace Share(double from, double to) {
        return [this, from, to](double done) { return Pace(from + (to - from) * done); };
    }
    bool Stopped() const { return stopped; }

private:
    bool Pace(double done) {
        const auto now = Clock::now();
        const std::chrono::duration<double> running = now - started;
        const std::chrono::duration<double> sinceYield = now - lastYield;
        if (stopped || running.count() < frame.searchQuietSeconds ||
            (yielded && sinceYield.count() < frame.searchYieldSeconds))
            return !stopped;
        if (!yielded)
            statusBefore = frame.statusBar->GetStatusText(0);
        yielded = true;
        const int percent = static_cast<int>(done * 100);
        if (percent != shownPercent) {
            shownPercent = percent;
            frame.SetStatusText(wxString::Format(kSearching, percent), 0);
        }
        wxSafeYield(&frame, false);
        lastYield = Clock::now();
        if (frame.closePending)
            stopped = true;
        return !stopped;
    }

    void OnKey(wxKeyEvent &event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            stopped = true;
        else
            event.Skip();
    }

    void OnCommand(wxCommandEvent &event) {
        switch (event.GetId()) {
        case ID_TOGGLE_LOG:
        case ID_TOGGLE_MAP:
        case wxID_HELP_CONTENTS:
        case wxID_EXIT:
            event.Skip();
            break;
        default:
            break; // refused while searching
        }
    }

    MainFrm &frame;
    //! A close asked for during the search completes when the search has ended.
    CommandScope command;
    Clock::time_point started;
    Clock::time_point lastYield;
    bool yielded = false;
    bool stopped = false;
    int shownPercent = -1;
    wxString statusBefore;
};

void MainFrm::ShowHit() {
    resultsTable->SetCurrentHit(findRow, findCol);
    resultsGrid->SetGridCursor(findRow, findCol);
    resultsGrid->SelectBlock(findRow, findCol, findRow, findCol, false);
    resultsGrid->MakeCellVisible(findRow, findCol);
    resultsGrid->ForceRefresh();
}

void MainFrm::ClearBookmarks() {
    resultsTable->ClearBookmarks();
}

void MainFrm::OnFind(wxCommandEvent &event) {
    if (searching)
        return;
    // Ctrl+F (the menu item) brings the cursor into the Find box; pressed there with a text, it finds.
    const wxString text = findText->GetValue();
    if (FromMenu(event) && (text.empty() || FindFocus() != findText)) {
        findText->SetFocus();
        findText->SelectAll();
        return;
    }
    if (text.empty()) {
        wxMessageBox(kEnterSearchText, "Message", wxOK | wxCENTRE, this);
        return;
    }
    // Continue after the cell the user clicked or the last hit; at the end once more from the top left.
    GridSearch::Position position{findRow, findCol};
    const GridSearch::Position current{resultsGrid->GetGridCursorRow(), resultsGrid->GetGridCursorCol()};
    const int rows = resultsGrid->GetNumberRows();
    const int columns = resultsGrid->GetNumberCols();
    Outcome outcome = Outcome::Stopped;
    {
        SearchScope scope(*this);
        nxgui::CellSearch search(resultsTable->Store(), text, matchCaseBox->GetValue());
        if (!search.ScanValues(scope.Share(0, 0.1))) {
            outcome = Outcome::Stopped;
        } else if (search.NothingMatches()) {
            // As after the wrapped walk: it moved one cell on from the top left.
            outcome = Outcome::NotFound;
            position = GridSearch::Position{0, 0};
        } else {
            outcome = GridSearch::FindWithWrap(position, &current, rows, columns,
                                               GridCellTest(search, resultsTable->IsVertical()), scope.Share(0.1, 1));
        }
        if (scope.Stopped())
            outcome = Outcome::Stopped;
    }
    // A stopped search changes nothing.
    if (outcome == Outcome::Stopped || closed)
        return;
    findRow = position.row;
    findCol = position.column;
    if (outcome == Outcome::Found) {
        ShowHit();
        // An earlier "not found" no longer holds.
        if (statusBar->GetStatusText(0) == kNotFound)
            SetStatusText(kReady, 0);
    } else {
        ShowNotFound();
    }
}

void MainFrm::ShowNotFound() {
    // Told in the status bar, beside the work, instead of a box the user must close.
    SetStatusText(kNotFound, 0);
    wxBell();
}

void MainFrm::OnFindAndBookmark(wxCommandEvent &) {
    if (searching)
        return;
    const wxString text = findText->GetValue();
    if (text.empty()) {
        wxMessageBox(kEnterSearchText, "Message", wxOK | wxCENTRE, this);
        return;
    }
    // The marks and the first hit from the top left are found first and shown together, so a stopped search
    // leaves the bookmarks as they were.
    nxgui::CellSearch::Marks marks;
    GridSearch::Position first;
    Outcome outcome = Outcome::Stopped;
    {
        SearchScope scope(*this);
        nxgui::CellSearch search(resultsTable->Store(), text, matchCaseBox->GetValue());
        if (search.ScanValues(scope.Share(0, 0.1)) && search.MarkAll(marks, scope.Share(0.1, 0.9))) {
            const int rows = resultsGrid->GetNumberRows();
            const int columns = resultsGrid->GetNumberCols();
            outcome = marks.count == 0
                          ? Outcome::NotFound
                          : GridSearch::FindNext(first, rows, columns, GridCellTest(search, resultsTable->IsVertical()),
                                                 scope.Share(0.9, 1));
        }
        if (scope.Stopped())
            outcome = Outcome::Stopped;
    }
    if (outcome == Outcome::Stopped || closed)
        return;
    // The marks live in the grid's table, one bit per cell.
    resultsTable->ReplaceBookmarks(std::move(marks.cells), marks.count);
    resultsTable->SetCurrentHit(-1, -1);
    SetStatusText(BookmarkedText(marks.count), 0);
    // Without a hit, as after a walk from the top left that found nothing.
    findRow = outcome == Outcome::Found ? first.row : 0;
    findCol = outcome == Outcome::Found ? first.column : 0;
    if (outcome == Outcome::Found)
        ShowHit();
    else
        ShowNotFound();
    resultsGrid->ForceRefresh();
}

void MainFrm::OnClearBookmarks(wxCommandEvent &) {
    if (searching)
        return;
    ClearBookmarks();
    SetStatusText(kReady, 0);
    resultsGrid->ForceRefresh();
}
