// The map view (check boxes saved at once), the record count choice with its reload, find and bookmarks, and
// the column sizes dialog, on the real window after a real translation.

#include "DesktopTestSupport.h"

#include "desktop/CommandIds.h"
#include "desktop/GridSearch.h"
#include "desktop/frmColumnSizes.h"
#include "desktop/frmOpenEDIFile.h"

#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/propgrid/propgrid.h>
#include <wx/slider.h>

#include <map>

namespace {

const char *const kExample = "x12-850-purchase-order.edi";

void Command(MainFrm &frame, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    frame.ProcessWindowEvent(command);
}

//! The labels of a property grid, categories in brackets, in display order.
std::vector<std::string> Labels(wxPropertyGrid &grid) {
    std::vector<std::string> labels;
    for (wxPropertyGridIterator it = grid.GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) {
        const wxPGProperty *property = *it;
        const std::string label = nxgui::ToNarrow(property->GetLabel());
        labels.push_back(property->IsCategory() ? "[" + label + "]" : label);
    }
    return labels;
}

//! The flag columns of config.db's row for a field of the map named `map`.
int StoredFlag(const DesktopHome &home, const std::string &column, const std::string &map, const std::string &field) {
    return home.ConfigInt("SELECT m." + column + " FROM mappings m JOIN mapnames n ON m.mapid = n.mapid WHERE " +
                          "n.mapname = '" + map + "' AND m.fieldname = '" + field + "'");
}

//! A window that has translated the bundled X12 example from the command line, in the vertical view.
struct Translated {
    DesktopHome home;
    ModalScript user;
    Window frame{home};
    Translated() { frame->HandleArguments({Example(kExample)}); }
    wxGrid &Grid() { return *frame->ResultsGrid(); }
};

} // namespace

// After a run both grids show every field of the map, under a category for each run of fields of one segment;
// a tick or a cleared box saves the map at once (every field of that name) and never marks it modified.
TEST(MapView, ShowsTheMapAndSavesEachChangeAtOnce) {
    Translated t;
    nxedi::TableMappings *map = t.frame->CurrentMap();
    ASSERT_NE(map, nullptr);
    const std::string mapName = map->MapName();
    std::vector<std::string> expected;
    std::string segment;
    for (int i = 0; i < map->FieldCount(); ++i) {
        if (map->Field(i)->SegmName() != segment) {
            segment = map->Field(i)->SegmName();
            expected.push_back("[" + segment + "]");
        }
        expected.push_back(map->Field(i)->FieldName());
    }
    wxPropertyGrid &included = *t.frame->IncludedFieldsGrid();
    wxPropertyGrid &filled = *t.frame->FilledEmptyFieldsGrid();
    std::vector<std::string> shown = Labels(included);
    // The grids sort their entries: compare as sets of lines per category.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    std::vector<std::string> shownFilled = Labels(filled);
    std::sort(shownFilled.begin(), shownFilled.end());
    EXPECT_EQ(shownFilled, expected);

    // Every box shows its field's flag, as a check box.
    const nxedi::TableMapField *field = nullptr;
    for (int i = 0; i < map->FieldCount() && !field; ++i)
        if (map->Field(i)->Usage() == 1)
            field = map->Field(i);
    ASSERT_NE(field, nullptr);
    const std::string name = field->FieldName();
    wxPGProperty *usage = included.GetPropertyByName(nxgui::ToWx(name));
    wxPGProperty *repeat = filled.GetPropertyByName(nxgui::ToWx(name));
    ASSERT_NE(usage, nullptr);
    ASSERT_NE(repeat, nullptr);
    const bool repeated = field->Repeat() == 1;
    EXPECT_TRUE(usage->GetValue().GetBool());
    EXPECT_EQ(repeat->GetValue().GetBool(), repeated);
    EXPECT_TRUE(usage->GetAttribute(wxPG_BOOL_USE_CHECKBOX).GetBool());
    EXPECT_EQ(StoredFlag(t.home, "usageflag", mapName, name), 1);

    const int rowsBefore = t.Grid().GetNumberRows();
    included.ChangePropertyValue(usage, false);
    filled.ChangePropertyValue(repeat, !repeated);
    EXPECT_EQ(StoredFlag(t.home, "usageflag", mapName, name), 0);
    EXPECT_EQ(StoredFlag(t.home, "repeatflag", mapName, name), repeated ? 0 : 1);
    EXPECT_EQ(field->Usage(), 0);
    EXPECT_FALSE(map->IsModified());
    EXPECT_EQ(t.frame->AuiManager().GetPane("m_panel4").caption, "Translation Map : [ " + mapName + " ]");
    EXPECT_EQ(t.Grid().GetNumberRows(), rowsBefore); // the grid changes only with the next run
    Screenshot(*t.frame.Get(), "desktop-map-edit.png");
}

// A field name that occurs twice in a map is shown twice, and a change sets both fields.
TEST(MapView, EveryFieldOfTheNameChanges) {
    Translated t;
    nxedi::TableMappings *map = t.frame->CurrentMap();
    ASSERT_NE(map, nullptr);
    const std::string name = map->Field(0)->FieldName();
    // A second field of the same name, as a hand-edited config.db may hold.
    {
        nxsl::Connection connection(t.home.UserFolder() + "/config.db");
        connection.Execute("INSERT INTO mappings SELECT mapid, 'SECOND', fieldname, usageflag, 0, repeatflag, 0 "
                           "FROM mappings WHERE fieldname = '%q'",
                           name.c_str());
    }
    t.user.Then(wxID_OK); // the only saved map, selected
    Command(*t.frame.Get(), ID_LOAD_MAP);
    map = t.frame->CurrentMap();
    ASSERT_NE(map, nullptr);
    wxPropertyGrid &included = *t.frame->IncludedFieldsGrid();
    const std::vector<std::string> labels = Labels(included);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), name), 2);
    included.ChangePropertyValue(included.GetPropertyByName(nxgui::ToWx(name)), false);
    EXPECT_EQ(t.home.ConfigInt("SELECT COUNT(*) FROM mappings WHERE fieldname = '" + name + "' AND usageflag = 0"), 2);
}

// The record count list holds the distinct positive counts in ascending order, the records shown selected.
// Choosing one makes the first field with that count the key, saves, and asks to reload the file: OK translates it
// again through the options dialog, Cancel keeps the new key for later. A count no field has leaves no key.
TEST(RecordCount, ChoiceSetsTheKeyAndOffersAReload) {
    Translated t;
    wxChoice &choice = *t.frame->RecordCountChoice();
    nxedi::TableMappings *map = t.frame->CurrentMap();
    ASSERT_NE(map, nullptr);
    std::vector<int> counts;
    for (unsigned i = 0; i < choice.GetCount(); ++i)
        counts.push_back(wxAtoi(choice.GetString(i)));
    ASSERT_GE(counts.size(), 2u);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_EQ(std::adjacent_find(counts.begin(), counts.end()), counts.end());
    EXPECT_EQ(counts.front(), 1);
    EXPECT_EQ(choice.GetStringSelection(), wxString::Format("%d", t.Grid().GetNumberCols())); // vertical view: 3
    const std::string mapName = map->MapName();
    const auto storedKey = [&] {
        return t.home.ConfigInt("SELECT m.currentcount FROM mappings m JOIN mapnames n ON m.mapid = n.mapid "
                                "WHERE n.mapname = '" +
                                mapName + "' AND m.loopflag = 1");
    };
    const auto choose = [&](const wxString &text) {
        if (choice.FindString(text) == wxNOT_FOUND)
            choice.Append(text); // a count that no field of the map has
        choice.SetStringSelection(text);
        wxCommandEvent chosen(wxEVT_CHOICE, ID_RECORD_COUNT);
        chosen.SetInt(choice.GetSelection());
        t.frame->ProcessWindowEvent(chosen);
    };

    // Cancel: the map keeps the new key, nothing is translated.
    t.user.Then(wxID_CANCEL);
    choose("1");
    ASSERT_EQ(t.user.Dialogs().size(), 1u);
    EXPECT_EQ(t.user.Dialogs()[0].message, "Do you want to reload same EDI file?");
    EXPECT_EQ(t.user.Dialogs()[0].caption, "Confirm");
    EXPECT_EQ(storedKey(), 1);
    EXPECT_EQ(t.Grid().GetNumberCols(), 3);

    // OK: the options dialog, then the same file again, now one record per interchange.
    t.user.Then(wxID_OK);
    t.user.Then(wxID_OK);
    choose("1");
    ASSERT_EQ(t.user.Dialogs().size(), 3u);
    EXPECT_EQ(t.user.Dialogs()[2].caption, "Open EDI File");
    EXPECT_EQ(t.Grid().GetNumberCols(), 1);
    EXPECT_EQ(t.frame->RecordCountChoice()->GetStringSelection(), "1");

    // A count no field has: no key field is stored, and the question still comes.
    t.user.Then(wxID_CANCEL);
    choose("9999");
    EXPECT_EQ(t.user.Dialogs().size(), 4u);
    EXPECT_EQ(storedKey(), -1);
}

// The walk of Find: from the cell after the last hit, row by row, to the end; FindWithWrap starts once more at the
// top left.
TEST(GridSearchWalk, FindNextAndWrap) {
    using GridSearch::Outcome;
    const GridSearch::Pace unpaced;
    // 3 x 4 cells; hits at (0,1), (1,3), (2,0).
    const auto hit = [](int row, int col) {
        return (row == 0 && col == 1) || (row == 1 && col == 3) || (row == 2 && col == 0);
    };
    struct Case {
        GridSearch::Position from;
        bool found;
        GridSearch::Position to;
    };
    const Case cases[] = {
        {{0, -1}, true, {0, 1}}, {{0, 1}, true, {1, 3}}, {{1, 3}, true, {2, 0}},
        {{2, 0}, false, {2, 1}}, {{0, 0}, true, {0, 1}}, {{1, 1}, true, {1, 3}},
    };
    for (const Case &c : cases) {
        GridSearch::Position position = c.from;
        EXPECT_EQ(GridSearch::FindNext(position, 3, 4, hit, unpaced) == Outcome::Found, c.found);
        EXPECT_EQ(position.row, c.to.row);
        EXPECT_EQ(position.column, c.to.column);
    }
    GridSearch::Position position{2, 0};
    EXPECT_EQ(GridSearch::FindWithWrap(position, nullptr, 3, 4, hit, unpaced), Outcome::Found);
    EXPECT_EQ(position.row, 0);
    EXPECT_EQ(position.column, 1);
    const GridSearch::Position current{1, 0};
    EXPECT_EQ(GridSearch::FindWithWrap(position, &current, 3, 4, hit, unpaced), Outcome::Found);
    EXPECT_EQ(position.row, 1);
    EXPECT_EQ(position.column, 3);
    EXPECT_EQ(GridSearch::FindWithWrap(
                  position, nullptr, 3, 4, [](int, int) { return false; }, unpaced),
              Outcome::NotFound);
    EXPECT_EQ(position.row, 0);
    EXPECT_EQ(position.column, 0);
    // The wrapped walk reaches the cell it started after (its only hit), and tests no cell twice.
    int tested = 0;
    const GridSearch::Position onHit{1, 3};
    const auto onlyThere = [&](int row, int col) {
        ++tested;
        return row == 1 && col == 3;
    };
    EXPECT_EQ(GridSearch::FindWithWrap(position, &onHit, 3, 4, onlyThere, unpaced), Outcome::Found);
    EXPECT_EQ(position.row, 1);
    EXPECT_EQ(position.column, 3);
    EXPECT_EQ(tested, 12);
}

// Find in the window: an empty box gives its message, a missing text is told in the status bar; letter case counts
// only with "Match case"; Find continues after the cell the
// user selected and after each hit, and wraps around; Find And Bookmark paints every hit, goes to the first and a
// later Find continues from there; Clear Bookmarks paints everything white again.
TEST(Find, FindAndBookmarksInTheGrid) {
    Translated t;
    wxGrid &grid = t.Grid();
    ResultGridTable &table = *t.frame->ResultsTable();
    // Every cell that holds "Springfield": the city, repeated into each of the three records.
    std::vector<std::pair<int, int>> hits;
    for (int row = 0; row < grid.GetNumberRows(); ++row)
        for (int col = 0; col < grid.GetNumberCols(); ++col)
            if (grid.GetCellValue(row, col).Contains("Springfield"))
                hits.emplace_back(row, col);
    ASSERT_GE(hits.size(), 3u);
    const auto cursor = [&] { return std::pair{grid.GetGridCursorRow(), grid.GetGridCursorCol()}; };

    // Empty box.
    t.user.Then(wxID_OK);
    Command(*t.frame.Get(), ID_FIND);
    ASSERT_EQ(t.user.Dialogs().size(), 1u);
    EXPECT_EQ(t.user.Dialogs()[0].message, "Enter search text in Find box");
    EXPECT_EQ(t.user.Dialogs()[0].caption, "Message");

    // From a cell the user selected: the next hit after it; then each following hit; then around to the first.
    t.frame->FindText()->SetValue("Springfield");
    grid.SetGridCursor(hits[0].first, hits[0].second);
    Command(*t.frame.Get(), ID_FIND);
    EXPECT_EQ(cursor(), hits[1]);
    for (std::size_t i = 2; i < hits.size(); ++i) {
        wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_FIND_TEXT);
        t.frame->ProcessWindowEvent(enter);
        EXPECT_EQ(cursor(), hits[i]);
    }
    Command(*t.frame.Get(), ID_FIND);
    EXPECT_EQ(cursor(), hits[0]);
    EXPECT_TRUE(grid.IsInSelection(hits[0].first, hits[0].second));
    int selectedBlocks = 0;
    for (const wxGridBlockCoords &block : grid.GetSelectedBlocks()) {
        EXPECT_EQ(block.GetTopLeft(), block.GetBottomRight());
        ++selectedBlocks;
    }
    EXPECT_EQ(selectedBlocks, 1);

    // The hit, selected, shows in its own colour on the screen, also while the grid has not the focus (a Find
    // from the toolbar or the Find box).
    {
        t.frame->FindText()->SetFocus();
        Screenshot(*t.frame.Get(), "desktop-find-hit.png");
        wxRect cell = grid.CellToRect(hits[0].first, hits[0].second);
        cell.SetPosition(grid.GetGridWindow()->ClientToScreen(grid.CalcScrolledPosition(cell.GetPosition())));
        cell.Deflate(3);
        const std::string shot = GrabScreen(std::string(PARVOLIN_BINARY_DIR) + "/desktop-find-hit-cell.png", &cell);
        ASSERT_NE(shot, "");
        // The picture's format is the one this build of the toolkit writes (PNG, or BMP on Windows).
        wxInitAllImageHandlers();
        wxImage image;
        ASSERT_TRUE(image.LoadFile(nxgui::ToWx(shot)));
        const wxColour hit = ResultGridTable::CurrentHitColour();
        int amber = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                amber += std::abs(image.GetRed(x, y) - hit.Red()) + std::abs(image.GetGreen(x, y) - hit.Green()) +
                             std::abs(image.GetBlue(x, y) - hit.Blue()) <
                         30;
        EXPECT_GT(amber, image.GetWidth() * image.GetHeight() / 2) << "the hit is not drawn in its colour";
    }
    // A selection the user makes stands out too: white on a deep colour, whatever the theme's selection colours.
    EXPECT_GT(std::abs(grid.GetSelectionBackground().GetLuminance() -
                       wxColour(wxTheColourDatabase->Find("LIGHT GREY")).GetLuminance()),
              0.4);
    EXPECT_EQ(grid.GetSelectionForeground(), *wxWHITE);

    // Letter case counts only with "Match case" (off at the start); no hit is told in the status bar, without a
    // box to close, and the next hit clears it.
    t.frame->FindText()->SetValue("springfield");
    EXPECT_FALSE(t.frame->MatchCaseBox()->GetValue());
    Command(*t.frame.Get(), ID_FIND);
    EXPECT_EQ(cursor(), hits[1]);
    t.frame->MatchCaseBox()->SetValue(true);
    Command(*t.frame.Get(), ID_FIND);
    EXPECT_EQ(t.user.Dialogs().size(), 1u);
    EXPECT_EQ(t.frame->StatusBar()->GetStatusText(0), "Unable to find entered text.");
    EXPECT_EQ(cursor(), hits[1]);
    t.frame->FindText()->SetValue("Springfield");
    Command(*t.frame.Get(), ID_FIND);
    EXPECT_EQ(cursor(), hits[2]);
    EXPECT_EQ(t.frame->StatusBar()->GetStatusText(0), "Ready");
    t.frame->MatchCaseBox()->SetValue(false);

    // Find And Bookmark: every hit light grey, the cursor on the first, then Find goes on from there.
    t.frame->FindText()->SetValue("Springfield");
    grid.SetGridCursor(hits.back().first, hits.back().second);
    Command(*t.frame.Get(), ID_FIND_AND_BOOKMARK);
    EXPECT_EQ(cursor(), hits[0]);
    int marked = 0;
    for (int row = 0; row < grid.GetNumberRows(); ++row)
        for (int col = 0; col < grid.GetNumberCols(); ++col)
            marked += table.IsBookmarked(row, col);
    EXPECT_EQ(marked, static_cast<int>(hits.size()));
    EXPECT_EQ(t.frame->StatusBar()->GetStatusText(0), wxString::Format("%zu cells bookmarked", hits.size()));
    EXPECT_EQ(grid.GetCellBackgroundColour(hits[1].first, hits[1].second),
              wxColour(wxTheColourDatabase->Find("LIGHT GREY")));
    // The current hit stands out from the bookmarks.
    EXPECT_EQ(grid.GetCellBackgroundColour(hits[0].first, hits[0].second), ResultGridTable::CurrentHitColour());
    Screenshot(*t.frame.Get(), "desktop-find-and-bookmark.png");
    Command(*t.frame.Get(), ID_FIND);
    EXPECT_EQ(cursor(), hits[1]);
    EXPECT_EQ(grid.GetCellBackgroundColour(hits[1].first, hits[1].second), ResultGridTable::CurrentHitColour());
    EXPECT_EQ(grid.GetCellBackgroundColour(hits[0].first, hits[0].second),
              wxColour(wxTheColourDatabase->Find("LIGHT GREY")));

    // No hit for Find And Bookmark: the message in the status bar, and no marks left from before.
    t.frame->FindText()->SetValue("no such text");
    Command(*t.frame.Get(), ID_FIND_AND_BOOKMARK);
    EXPECT_EQ(t.user.Dialogs().size(), 1u);
    EXPECT_EQ(t.frame->StatusBar()->GetStatusText(0), "Unable to find entered text.");
    EXPECT_FALSE(table.IsBookmarked(hits[1].first, hits[1].second));

    t.frame->FindText()->SetValue("Springfield");
    Command(*t.frame.Get(), ID_FIND_AND_BOOKMARK);
    Command(*t.frame.Get(), ID_CLEAR_BOOKMARKS);
    EXPECT_FALSE(table.IsBookmarked(hits[0].first, hits[0].second));
    EXPECT_EQ(grid.GetCellBackgroundColour(hits[0].first, hits[0].second).GetAsString(),
              grid.GetDefaultCellBackgroundColour().GetAsString());
}

// The column sizes dialog starts from the window's sizes (values beyond the sliders' 10 to 500 shown at the
// nearest limit), its first slider follows the auto-size box, and OK applies the widths to the grid at once.
TEST(ColumnSizes, DialogAppliesTheWidths) {
    Translated t;
    wxGrid &grid = t.Grid();
    struct Case {
        int first, data;
        bool autoSize;
        int shownFirst, shownData;
        bool firstEnabled;
    };
    const Case cases[] = {
        {250, 200, true, 250, 200, false},
        {5, 900, false, 10, 500, true},
        {-40, 0, false, 10, 10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        t.frame->firstColSize = c.first;
        t.frame->dataColsSize = c.data;
        t.frame->autoSizeFirst = c.autoSize;
        t.user.Then([&](wxDialog &dialog) {
            auto &sizes = dynamic_cast<frmColumnSizes &>(dialog);
            EXPECT_EQ(sizes.GetTitle(), "Column Sizes");
            EXPECT_EQ(sizes.FirstColumnSlider()->GetValue(), c.shownFirst);
            EXPECT_EQ(sizes.DataColumnsSlider()->GetValue(), c.shownData);
            EXPECT_EQ(sizes.AutoSizeCheck()->GetValue(), c.autoSize);
            EXPECT_EQ(sizes.FirstColumnSlider()->IsEnabled(), c.firstEnabled);
            return wxID_OK;
        });
        Command(*t.frame.Get(), ID_SET_COLUMN_SIZES);
        EXPECT_EQ(t.frame->firstColSize, c.shownFirst);
        EXPECT_EQ(t.frame->dataColsSize, c.shownData);
        for (int col = 0; col < grid.GetNumberCols(); ++col)
            EXPECT_EQ(grid.GetColSize(col), c.shownData);
        if (!c.autoSize) {
            EXPECT_EQ(grid.GetRowLabelSize(), c.shownFirst);
        }
    }

    // The auto-size box turns the first slider off and on; OK with auto-size fits the labels.
    t.user.Then([&](wxDialog &dialog) {
        auto &sizes = dynamic_cast<frmColumnSizes &>(dialog);
        sizes.AutoSizeCheck()->SetValue(true);
        wxCommandEvent clicked(wxEVT_CHECKBOX, frmColumnSizes::AutoSizeId);
        clicked.SetInt(1);
        sizes.AutoSizeCheck()->ProcessWindowEvent(clicked);
        EXPECT_FALSE(sizes.FirstColumnSlider()->IsEnabled());
        sizes.DataColumnsSlider()->SetValue(120);
        return wxID_OK;
    });
    Command(*t.frame.Get(), ID_SET_COLUMN_SIZES);
    EXPECT_TRUE(t.frame->autoSizeFirst);
    EXPECT_EQ(grid.GetColSize(0), 120);
    EXPECT_GT(grid.GetRowLabelSize(), 10);
    EXPECT_NE(grid.GetRowLabelSize(), t.frame->firstColSize);

    // Cancel changes nothing.
    t.user.Then(wxID_CANCEL);
    Command(*t.frame.Get(), ID_SET_COLUMN_SIZES);
    EXPECT_EQ(t.frame->dataColsSize, 120);
}

// A fitted first column takes the width of its longest label, but at most a third of the grid's width, so that
// long field labels of the vertical view leave data columns in view; it follows the grid when the window is
// resized. A width chosen in Set Column Sizes holds as chosen.
TEST(ColumnSizes, FittedFirstColumnAThirdOfTheGridAtMost) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    frame->SetSize(frame->GetMinSize());
    frame->Show();
    Pump();
    ResultGridTable &table = *frame->ResultsTable();
    wxGrid &grid = *frame->ResultsGrid();
    const auto fill = [&](const std::string &label) {
        table.Reset(true);
        table.AddField(0, label);
        table.AddField(1, "SEG_Short");
        table.AppendRecord();
        table.SetCell(0, "value");
        table.SyncGrid();
        frame->ApplyRowLabelWidth();
    };
    fill("SEG_" + std::string(40, 'W') + "_Beginning Segment for Invoice_" + std::string(40, 'W'));
    const int third = grid.GetClientSize().GetWidth() / 3;
    EXPECT_EQ(grid.GetRowLabelSize(), third);
    frame->SetSize(wxSize(1400, 800));
    Pump();
    EXPECT_EQ(grid.GetRowLabelSize(), grid.GetClientSize().GetWidth() / 3);
    EXPECT_GT(grid.GetRowLabelSize(), third);

    fill("SEG_Short");
    EXPECT_LT(grid.GetRowLabelSize(), third);

    frame->autoSizeFirst = false;
    frame->firstColSize = 900;
    fill("SEG_" + std::string(80, 'W'));
    EXPECT_EQ(grid.GetRowLabelSize(), 900);
}
