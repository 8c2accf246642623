// Find and Find And Bookmark on results put straight into the window's grid table: the order of the hits in
// both views, a long search that keeps the window working and stops on Escape, the count of bookmarks, and
// Ctrl+F, which brings the cursor into the Find box.

#include "DesktopTestSupport.h"

#include "desktop/CommandIds.h"

#include <wx/menu.h>

namespace {

void Command(MainFrm &frame, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    frame.ProcessWindowEvent(command);
}

//! Fills the window's results with `records` records of `fields` fields, as a run does, and shows them.
void Fill(MainFrm &frame, bool vertical, int records, int fields, const std::function<std::string(int, int)> &value) {
    ResultGridTable &table = *frame.ResultsTable();
    table.Reset(vertical);
    for (int field = 0; field < fields; ++field)
        table.AddField(field, "SEG_F" + std::to_string(field));
    for (int record = 0; record < records; ++record) {
        table.AppendRecord();
        for (int field = 0; field < fields; ++field)
            table.SetCell(field, value(record, field));
    }
    table.SyncGrid();
}

//! A key press of Escape, waiting in the event queue until the event loop next runs.
void QueueEscape(MainFrm &frame) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(&frame);
    frame.GetEventHandler()->QueueEvent(key.Clone());
}

struct Filled {
    DesktopHome home;
    ModalScript user;
    Window frame{home};
    wxGrid &Grid() { return *frame->ResultsGrid(); }
    std::pair<int, int> Cursor() { return {Grid().GetGridCursorRow(), Grid().GetGridCursorCol()}; }
    wxString Status() { return frame->StatusBar()->GetStatusText(0); }
};

} // namespace

// Find goes through the hits row by row, left to right as the grid shows them (so field by field in the vertical
// view), continues after the cell the user selected, and wraps once; Find And Bookmark marks every hit, counts
// them in the status bar and goes to the first. A text in no cell gives the message and moves nothing.
TEST(Find, HitsInGridOrderInBothViews) {
    Filled t;
    // "ab" in a header repeated into every record, and scattered in other fields.
    const auto value = [](int record, int field) -> std::string {
        if (field == 0)
            return "ab header";
        if ((record * 3 + field) % 4 == 0)
            return "x ab " + std::to_string(record);
        return "item " + std::to_string(record * 10 + field);
    };
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Fill(*t.frame.Get(), vertical, 7, 4, value);
        wxGrid &grid = t.Grid();
        std::vector<std::pair<int, int>> hits;
        for (int row = 0; row < grid.GetNumberRows(); ++row)
            for (int col = 0; col < grid.GetNumberCols(); ++col)
                if (grid.GetCellValue(row, col).Contains("ab"))
                    hits.emplace_back(row, col);
        ASSERT_GT(hits.size(), 8u);

        t.frame->FindText()->SetValue("ab");
        grid.SetGridCursor(grid.GetNumberRows() - 1, grid.GetNumberCols() - 1);
        for (std::size_t i = 0; i <= hits.size(); ++i) {
            Command(*t.frame.Get(), ID_FIND);
            EXPECT_EQ(t.Cursor(), hits[i % hits.size()]) << i;
        }
        // From a cell the user selected.
        grid.SetGridCursor(hits[3].first, hits[3].second);
        Command(*t.frame.Get(), ID_FIND);
        EXPECT_EQ(t.Cursor(), hits[4]);

        grid.SetGridCursor(hits[5].first, hits[5].second);
        Command(*t.frame.Get(), ID_FIND_AND_BOOKMARK);
        EXPECT_EQ(t.Cursor(), hits[0]);
        EXPECT_EQ(t.Status(), wxString::Format("%zu cells bookmarked", hits.size()));
        EXPECT_EQ(t.frame->ResultsTable()->Store().BookmarkCount(), hits.size());
        EXPECT_TRUE(t.frame->ResultsTable()->IsBookmarked(hits[2].first, hits[2].second));

        t.frame->FindText()->SetValue("abc");
        Command(*t.frame.Get(), ID_FIND);
        EXPECT_EQ(t.Status(), "Unable to find entered text.");
        EXPECT_TRUE(t.user.Dialogs().empty());
        EXPECT_EQ(t.Cursor(), hits[0]);
        EXPECT_EQ(t.frame->ResultsTable()->Store().BookmarkCount(), hits.size());
    }
}

// A search that runs long lets the event loop run: the window repaints and handles what the user does meanwhile
// (here an event posted before the search, handled while it runs); another search or a run asked for then is
// refused. Escape stops a search: nothing changes, no message, and the status bar tells that it was stopped.
TEST(Find, LongSearchKeepsTheWindowAndStopsOnEscape) {
    Filled t;
    constexpr int kRecords = 200000;
    Fill(*t.frame.Get(), false, kRecords, 5, [](int record, int field) {
        char text[32];
        std::snprintf(text, sizeof text, "R%dF%d", record, field);
        return std::string(text);
    });
    // Every search is "long" from its start.
    t.frame->searchQuietSeconds = 0;
    t.frame->searchYieldSeconds = 0;
    wxGrid &grid = t.Grid();
    ResultGridTable &table = *t.frame->ResultsTable();

    // Handled during the search, not after it; Open, Find And Bookmark and the record count are refused there
    // (Open would show the options dialog, which the script does not expect).
    bool handledWhileSearching = false;
    wxString progress;
    t.frame->CallAfter([&] {
        handledWhileSearching = t.frame->IsSearching();
        progress = t.Status();
        Command(*t.frame.Get(), wxID_OPEN);
        Command(*t.frame.Get(), ID_FIND_AND_BOOKMARK);
        wxCommandEvent chosen(wxEVT_CHOICE, ID_RECORD_COUNT);
        t.frame->ProcessWindowEvent(chosen);
    });
    grid.SetGridCursor(0, 0);
    t.frame->FindText()->SetValue("R199999F4");
    Command(*t.frame.Get(), ID_FIND);
    EXPECT_TRUE(handledWhileSearching);
    EXPECT_TRUE(progress.StartsWith("Searching... ")) << progress;
    EXPECT_FALSE(t.frame->IsSearching());
    EXPECT_EQ(t.Cursor(), std::pair(kRecords - 1, 4));
    EXPECT_EQ(table.Store().BookmarkCount(), 0u);
    EXPECT_EQ(t.Status(), "Ready");
    EXPECT_TRUE(t.user.Dialogs().empty());

    // Escape during Find: the cursor stays.
    grid.SetGridCursor(0, 0);
    QueueEscape(*t.frame.Get());
    Command(*t.frame.Get(), ID_FIND);
    EXPECT_EQ(t.Cursor(), std::pair(0, 0));
    EXPECT_EQ(t.Status(), "Search stopped");
    EXPECT_TRUE(t.user.Dialogs().empty());

    // Escape during Find And Bookmark: the bookmarks of before stay.
    t.frame->FindText()->SetValue("R5F1");
    Command(*t.frame.Get(), ID_FIND_AND_BOOKMARK);
    EXPECT_EQ(t.Status(), "1 cell bookmarked");
    t.frame->FindText()->SetValue("R");
    QueueEscape(*t.frame.Get());
    Command(*t.frame.Get(), ID_FIND_AND_BOOKMARK);
    EXPECT_EQ(t.Status(), "Search stopped");
    EXPECT_EQ(table.Store().BookmarkCount(), 1u);
    EXPECT_TRUE(table.IsBookmarked(5, 1));
    EXPECT_EQ(t.Cursor(), std::pair(5, 1));

    // Not stopped: a field's every cell.
    t.frame->FindText()->SetValue("F3");
    Command(*t.frame.Get(), ID_FIND_AND_BOOKMARK);
    EXPECT_EQ(t.Status(), wxString::Format("%d cells bookmarked", kRecords));
    EXPECT_EQ(t.Cursor(), std::pair(0, 3));
    EXPECT_TRUE(table.IsBookmarked(kRecords - 1, 3));
    EXPECT_FALSE(table.IsBookmarked(5, 1));
    EXPECT_TRUE(t.user.Dialogs().empty());
}

// Ctrl+F (the menu's Find) puts the cursor into the Find box with its text selected, and finds only when the
// cursor is there already; an empty box only takes the cursor. Enter in an empty box asks for a text.
TEST(Find, CtrlFFocusesTheFindBox) {
    Filled t;
    Fill(*t.frame.Get(), false, 3, 3, [](int record, int field) { return std::to_string(record * 3 + field); });
    t.frame->Show();
    t.frame->Raise();
    Pump();
    wxMenu *viewMenu = nullptr;
    ASSERT_NE(t.frame->GetMenuBar()->FindItem(ID_FIND, &viewMenu), nullptr);
    const auto ctrlF = [&] {
        wxCommandEvent command(wxEVT_MENU, ID_FIND);
        command.SetEventObject(viewMenu);
        t.frame->ProcessWindowEvent(command);
        Pump();
    };
    wxTextCtrl &box = *t.frame->FindText();
    t.Grid().SetGridCursor(0, 0);
    t.Grid().SetFocus();
    Pump();
    ASSERT_NE(wxWindow::FindFocus(), &box);

    box.SetValue("");
    ctrlF();
    EXPECT_EQ(wxWindow::FindFocus(), &box);
    ctrlF(); // still empty: no message
    EXPECT_TRUE(t.user.Dialogs().empty());

    box.SetValue("5");
    t.Grid().SetFocus();
    Pump();
    ctrlF();
    EXPECT_EQ(wxWindow::FindFocus(), &box);
    EXPECT_EQ(box.GetStringSelection(), "5");
    EXPECT_EQ(t.Cursor(), std::pair(0, 0));
    ctrlF(); // in the box: finds
    EXPECT_EQ(t.Cursor(), std::pair(1, 2));

    box.SetValue("");
    t.user.Then(wxID_OK);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_FIND_TEXT);
    t.frame->ProcessWindowEvent(enter);
    ASSERT_EQ(t.user.Dialogs().size(), 1u);
    EXPECT_EQ(t.user.Dialogs()[0].message, "Enter search text in Find box");
}

// The count of bookmarks fits the status bar's general field at the window's smallest width, even for millions
// of cells, and goes with the results: a new run starts from "Ready".
TEST(Find, BookmarkCountFitsAndGoesWithTheResults) {
    Filled t;
    t.frame->SetSize(t.frame->GetMinSize());
    t.frame->Show();
    Pump();
    Fill(*t.frame.Get(), false, 5, 3, [](int record, int) { return "ab " + std::to_string(record); });
    t.frame->FindText()->SetValue("ab");
    Command(*t.frame.Get(), ID_FIND_AND_BOOKMARK);
    EXPECT_EQ(t.Status(), "15 cells bookmarked");
    wxRect field;
    ASSERT_TRUE(t.frame->StatusBar()->GetFieldRect(0, field));
    EXPECT_GT(field.GetWidth(), t.frame->StatusBar()->GetTextExtent("3160540 cells bookmarked").GetWidth() + 8);

    t.frame->HandleArguments({Example("x12-850-purchase-order.edi")});
    EXPECT_EQ(t.Status(), "Ready");
}
