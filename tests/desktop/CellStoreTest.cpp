// The results grid's storage and its table: cells by record and field, shared neighbours, long values, bookmarks,
// and the two views over the same cells; the one conversion between narrow text and the toolkit's strings.

#include "DesktopTestSupport.h"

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
        table->ClearBookmarks();
        EXPECT_NE(grid->GetCellBackgroundColour(r, c), lightGrey);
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
