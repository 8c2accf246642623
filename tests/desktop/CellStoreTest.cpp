// The results grid's storage and its table: cells by record and field, shared neighbours, long values, bookmarks,
// and the two views over the same cells; the one conversion between narrow text and the toolkit's strings.

#include "DesktopTestSupport.h"

#include "common/Utf8.h"
#include "desktop/CellSearch.h"
#include "desktop/CellStore.h"

TEST(CellStore, KeepsEveryCellAsGiven) {
    nxgui::CellStore store;
    ASSERT_EQ(store.AddField("a"), 0);
    ASSERT_EQ(store.AddField("b"), 1);
    const std::string longValue(600 * 1024, 'x'); // larger than a quarter of an arena chunk
    const std::vector<std::vector<std::string>> records = {
        {"header", "1"}, {"header", ""}, {"header", "3"}, {"other", longValue}, {"", "header"}};
    for (const auto &record : records) {
        store.AppendRecord();
        for (int field = 0; field < 2; ++field)
            store.SetLastRecordCell(field, record[static_cast<std::size_t>(field)]);
    }
    // Records of many fields cross the chunks of references and values.
    for (int r = 0; r < 40000; ++r) {
        store.AppendRecord();
        store.SetLastRecordCell(0, "value " + std::to_string(r));
        store.SetLastRecordCell(1, std::to_string(r % 7));
    }
    ASSERT_EQ(store.RecordCount(), 40005);
    for (std::size_t r = 0; r < records.size(); ++r)
        for (int field = 0; field < 2; ++field)
            EXPECT_EQ(store.Cell(static_cast<int>(r), field), records[r][static_cast<std::size_t>(field)]);
    EXPECT_EQ(store.Cell(40004, 0), "value 39999");
    EXPECT_EQ(store.Cell(40004, 1), "1");
    // Outside the store: empty.
    EXPECT_EQ(store.Cell(40005, 0), "");
    EXPECT_EQ(store.Cell(0, 2), "");
    EXPECT_EQ(store.Cell(-1, 0), "");

    // A repeated value is stored once.
    nxgui::CellStore repeated;
    repeated.AddField("h");
    for (int r = 0; r < 100000; ++r) {
        repeated.AppendRecord();
        repeated.SetLastRecordCell(0, "the same header value");
    }
    EXPECT_LT(repeated.MemoryBytes(), std::size_t{3} << 20);

    store.Clear();
    EXPECT_EQ(store.RecordCount(), 0);
    EXPECT_EQ(store.FieldCount(), 0);
}

TEST(CellStore, Bookmarks) {
    nxgui::CellStore store;
    store.AddField("a");
    store.AddField("b");
    for (int r = 0; r < 3; ++r)
        store.AppendRecord();
    EXPECT_FALSE(store.IsBookmarked(1, 1));
    store.SetBookmark(1, 1, true);
    store.SetBookmark(2, 0, true);
    store.SetBookmark(9, 0, true); // outside: ignored
    EXPECT_TRUE(store.IsBookmarked(1, 1));
    EXPECT_TRUE(store.IsBookmarked(2, 0));
    EXPECT_FALSE(store.IsBookmarked(1, 0));
    store.SetBookmark(1, 1, false);
    EXPECT_FALSE(store.IsBookmarked(1, 1));
    store.AppendRecord();
    store.SetBookmark(3, 1, true);
    EXPECT_TRUE(store.IsBookmarked(3, 1));
    store.ClearBookmarks();
    EXPECT_FALSE(store.HasBookmarks());
    EXPECT_FALSE(store.IsBookmarked(2, 0));
}

namespace {

//! Whether a cell shows `text` (UTF-8): the cell read as the grid reads it (nxco::Utf8: any byte that is not part of
//! valid UTF-8 as its ISO-8859-1 character) contains it. The rule CellSearch answers from the stored values.
bool ShowsText(std::string_view cell, const std::string &utf8) {
    return nxco::Utf8::From(cell).find(utf8) != std::string::npos;
}

} // namespace

// A search tests each stored value once (the arena's chunks, long values, neighbours that share one value) and
// gives, for every cell, the same answer as testing the cell's text as shown: never a match across two values, bytes
// that are not UTF-8 as their ISO-8859-1 characters (also beside valid UTF-8 in one value), letter case counting;
// few and many matching values alike.
TEST(CellSearch, MatchesWhatTheCellsShow) {
    nxgui::CellStore store;
    for (const char *label : {"a", "b", "c"})
        store.AddField(label);
    const std::string longValue = std::string(300 * 1024, 'x') + "needle in a long value";
    const std::vector<std::vector<std::string>> first = {
        {"header", "CafÃ©", "Café"}, // the same word as UTF-8 and as ISO-8859-1 bytes
        {"header", "end1", "value"}, // "1value" lies across two stored values
        {"", longValue + " Caf\xE9", "CAFÉ"},
        {"Caf\xE9", "caf\xC3\xA9\xE9 \xF5\x80", "\xE0\x80\xAF"}, // not UTF-8, alone and beside valid UTF-8
        {"header",
         "StraÃ"
         "e",
         ""},
    };
    for (const auto &record : first) {
        store.AppendRecord();
        for (int field = 0; field < 3; ++field)
            store.SetLastRecordCell(field, record[static_cast<std::size_t>(field)]);
    }
    // Enough distinct values to fill several arena chunks.
    for (int r = 0; r < 120000; ++r) {
        store.AppendRecord();
        store.SetLastRecordCell(0, "header");
        store.SetLastRecordCell(1, "item " + std::to_string(r));
        store.SetLastRecordCell(2, r == 119999 ? "last of all" : "PO" + std::to_string(r % 1000));
    }
    const auto utf8 = [](const char *text) { return wxString::FromUTF8(text); };
    const wxString texts[] = {"header",
                              "item 11999",
                              "item",
                              "1value",
                              "needle",
                              "last of all",
                              "PO7",
                              "no such text",
                              "HEADER",
                              utf8("CafÃ©"),
                              utf8("Ã"),
                              utf8("StraÃ"),
                              "x",
                              utf8("Café"),
                              utf8("éé"),
                              utf8("õ\u0080"),
                              utf8("\u00E0\u0080\u00AF"),
                              "/"};
    // With letter case ignored, the letters A to Z match either case; other letters only as typed.
    const auto folded = [](std::string text) {
        for (char &c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    for (const bool matchCase : {true, false})
        for (const wxString &text : texts) {
            SCOPED_TRACE(text.utf8_string() + (matchCase ? "" : " (case ignored)"));
            nxgui::CellSearch search(store, text, matchCase);
            ASSERT_TRUE(search.ScanValues());
            const std::string narrow = text.utf8_string();
            std::size_t cells = 0;
            for (int record = 0; record < store.RecordCount(); ++record) {
                for (int field = 0; field < store.FieldCount(); ++field) {
                    const std::string cell(store.Cell(record, field));
                    const bool expected = matchCase ? ShowsText(cell, narrow) : ShowsText(folded(cell), folded(narrow));
                    ASSERT_EQ(search.Matches(record, field), expected) << record << "," << field;
                    cells += expected;
                }
            }
            EXPECT_EQ(search.NothingMatches(), cells == 0);
            nxgui::CellSearch::Marks marks;
            ASSERT_TRUE(search.MarkAll(marks));
            EXPECT_EQ(marks.count, cells);
            EXPECT_EQ(static_cast<std::size_t>(std::count(marks.cells.begin(), marks.cells.end(), true)), cells);
        }
    // A header value shared by every record is one stored value; the distinct item numbers are many.
    nxgui::CellSearch header(store, "header");
    ASSERT_TRUE(header.ScanValues());
    EXPECT_EQ(header.MatchingValues(), 2u);
    nxgui::CellSearch items(store, "item");
    ASSERT_TRUE(items.ScanValues());
    EXPECT_EQ(items.MatchingValues(), 120000u);
}

// A pace that answers false stops the scan and the marking; stopped marking leaves the marks as they were.
TEST(CellSearch, StopsWhenThePaceSaysSo) {
    nxgui::CellStore store;
    store.AddField("a");
    for (int r = 0; r < 300000; ++r) {
        store.AppendRecord();
        store.SetLastRecordCell(0, "value " + std::to_string(r));
    }
    int calls = 0;
    const auto stopAtThird = [&](double done) {
        EXPECT_GE(done, 0.0);
        EXPECT_LE(done, 1.0);
        return ++calls < 3;
    };
    nxgui::CellSearch stopped(store, "value");
    EXPECT_FALSE(stopped.ScanValues(stopAtThird));
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(stopped.NothingMatches());

    nxgui::CellSearch search(store, "value");
    ASSERT_TRUE(search.ScanValues());
    nxgui::CellSearch::Marks marks;
    marks.count = 7;
    calls = 0;
    EXPECT_FALSE(search.MarkAll(marks, stopAtThird));
    EXPECT_EQ(marks.count, 7u);
    EXPECT_TRUE(marks.cells.empty());
}

// The grid cell (row, col) is (field, record) in the vertical view and (record, field) in the horizontal one;
// labels, values and the bookmark colour follow.
TEST(ResultGridTable, BothViewsOverTheSameCells) {
    wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "grid");
    auto *grid = new ResultsGridView(frame, wxID_ANY);
    auto *table = new ResultGridTable;
    grid->SetTable(table, true);
    const wxColour lightGrey = wxTheColourDatabase->Find("LIGHT GREY");
    for (bool vertical : {true, false}) {
        table->Reset(vertical);
        table->AddField(0, "BEG_Number");
        table->AddField(2, "N1_Name"); // the engine's column 1 is not shown
        for (int r = 0; r < 3; ++r) {
            table->AppendRecord();
            table->SetCell(0, "PO" + std::to_string(r));
            table->SetCell(1, "ignored");
            table->SetCell(2, "Caf\xE9"); // not UTF-8: read as ISO-8859-1
        }
        EXPECT_TRUE(table->SyncGrid());
        EXPECT_FALSE(table->SyncGrid());
        const int rows = vertical ? 2 : 3;
        const int cols = vertical ? 3 : 2;
        ASSERT_EQ(grid->GetNumberRows(), rows);
        ASSERT_EQ(grid->GetNumberCols(), cols);
        const auto at = [&](int record, int field) {
            return vertical ? std::pair{field, record} : std::pair{record, field};
        };
        auto [r, c] = at(2, 0);
        EXPECT_EQ(grid->GetCellValue(r, c), "PO2");
        std::tie(r, c) = at(1, 1);
        EXPECT_EQ(grid->GetCellValue(r, c), wxString::FromUTF8("Caf\xC3\xA9"));
        EXPECT_EQ(vertical ? grid->GetRowLabelValue(1) : grid->GetColLabelValue(1), "N1_Name");
        EXPECT_EQ(vertical ? grid->GetColLabelValue(2) : grid->GetRowLabelValue(2), "3");

        table->SetBookmark(r, c, true);
        EXPECT_EQ(grid->GetCellBackgroundColour(r, c), lightGrey);
        EXPECT_NE(grid->GetCellBackgroundColour(0, 0), lightGrey);
        // The current hit has a colour of its own, above a bookmark; marks put in whole by record and field.
        table->SetCurrentHit(r, c);
        EXPECT_EQ(grid->GetCellBackgroundColour(r, c), ResultGridTable::CurrentHitColour());
        std::tie(r, c) = at(2, 1);
        table->ReplaceBookmarks({false, false, false, false, false, true}, 1);
        EXPECT_EQ(grid->GetCellBackgroundColour(r, c), lightGrey);
        EXPECT_FALSE(table->IsBookmarked(at(1, 1).first, at(1, 1).second));
        table->ClearBookmarks();
        EXPECT_NE(grid->GetCellBackgroundColour(r, c), lightGrey);
        std::tie(r, c) = at(1, 1);
        EXPECT_EQ(grid->GetCellBackgroundColour(r, c), grid->GetDefaultCellBackgroundColour());
    }
    table->Reset(true);
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_EQ(grid->GetNumberCols(), 0);
    frame->Destroy();
    Pump();
}

TEST(WxText, NarrowTextCrossesAsUtf8OrLatin1) {
    struct Case {
        std::string narrow;
        wxString wide;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"plain ASCII", "plain ASCII"},
        {"Stra\xC3\x9F"
         "e",
         wxString::FromUTF8("Stra\xC3\x9F"
                            "e")}, // UTF-8
        {"Stra\xDF"
         "e",
         wxString::FromUTF8("Stra\xC3\x9F"
                            "e")},                     // ISO-8859-1
        {"\xC3\x28", wxString::FromUTF8("\xC3\x83(")}, // a broken sequence
    };
    for (const Case &c : cases) {
        EXPECT_EQ(nxgui::ToWx(c.narrow), c.wide) << c.narrow;
        EXPECT_EQ(nxgui::ToNarrow(c.wide), std::string(c.wide.utf8_str())) << c.narrow;
    }
    EXPECT_EQ(nxgui::ToNarrow(nxgui::ToWx("Stra\xC3\x9F"
                                          "e")),
              "Stra\xC3\x9F"
              "e");
}
