// The map pane's look: one category per segment, the whole field name as each field's tooltip and the key field
// marked; and the results grid's label tooltips.

#include "DesktopTestSupport.h"

#include "desktop/MapView.h"
#include "storage/TableMapField.h"
#include "storage/TableMappings.h"
#include "storage/TranslationOptions.h"

#include <wx/propgrid/propgrid.h>

#include <map>

namespace {

//! The purchase order example with a second DTM segment after the line items: its qualifier names other fields,
//! which the map lists after those of the line items, so the DTM fields are not adjacent in the map.
std::string WriteSplitSegment(const TempFolder &folder) {
    std::string text = TempFolder::Read(Example("x12-850-purchase-order.edi"));
    text.replace(text.find("CTT*"), 0, "DTM*010*20240401~\n");
    const std::string count = "SE*16*";
    text.replace(text.find(count), count.size(), "SE*17*");
    return folder.Write("split.edi", text);
}

//! The categories of a grid by label, each with the labels of its fields.
std::map<std::string, std::vector<std::string>> Categories(wxPropertyGrid &grid, int &categoryCount) {
    std::map<std::string, std::vector<std::string>> categories;
    categoryCount = 0;
    wxPGProperty *root = grid.GetRoot();
    for (unsigned i = 0; i < root->GetChildCount(); ++i) {
        wxPGProperty *category = root->Item(i);
        EXPECT_TRUE(category->IsCategory()) << category->GetLabel();
        ++categoryCount;
        auto &fields = categories[nxgui::ToNarrow(category->GetLabel())];
        for (unsigned j = 0; j < category->GetChildCount(); ++j)
            fields.push_back(nxgui::ToNarrow(category->Item(j)->GetLabel()));
    }
    return categories;
}

} // namespace

// Each segment is one category holding all its fields, also when the map does not list them together; each
// field's tooltip is its whole name as the results grid labels it; the key field is bold and its tooltip says so;
// ticking a box in a split segment still changes that field.
TEST(MapPane, OneCategoryPerSegmentWithTooltipsAndTheKey) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    frame->HandleArguments({WriteSplitSegment(home.Folder())});
    nxedi::TableMappings *map = frame->CurrentMap();
    ASSERT_NE(map, nullptr);

    // The fixture does what it says: DTM's fields are split by other segments' fields.
    std::map<std::string, std::vector<std::string>> expected;
    std::vector<int> dtm;
    std::string keyField;
    for (int i = 0; i < map->FieldCount(); ++i) {
        const nxedi::TableMapField &field = *map->Field(i);
        expected[field.SegmName()].push_back(field.FieldName());
        if (field.SegmName() == "DTM")
            dtm.push_back(i);
        if (field.Loop() == 1)
            keyField = field.FieldName();
    }
    ASSERT_GE(dtm.size(), 2u);
    ASSERT_GT(dtm.back() - dtm.front(), static_cast<int>(dtm.size()) - 1);
    // A key detected by a run is not stored in the map; one chosen (a record count) is.
    EXPECT_TRUE(keyField.empty()) << keyField;
    keyField = map->Field(dtm.front())->FieldName();
    map->Field(dtm.front())->SetLoop(1);
    frame->RefreshMapView();
    for (auto &[segment, fields] : expected)
        std::sort(fields.begin(), fields.end());

    for (wxPropertyGrid *grid : {frame->IncludedFieldsGrid(), frame->FilledEmptyFieldsGrid()}) {
        int categoryCount = 0;
        std::map<std::string, std::vector<std::string>> shown = Categories(*grid, categoryCount);
        for (auto &[segment, fields] : shown)
            std::sort(fields.begin(), fields.end());
        EXPECT_EQ(categoryCount, static_cast<int>(expected.size()));
        EXPECT_EQ(shown, expected);

        for (int i = 0; i < map->FieldCount(); ++i) {
            const nxedi::TableMapField &field = *map->Field(i);
            wxPGProperty *property = grid->GetPropertyByName(nxgui::ToWx(field.FieldName()));
            ASSERT_NE(property, nullptr) << field.FieldName();
            EXPECT_EQ(MapView::FieldName(*property), field.FieldName());
            const bool key = field.FieldName() == keyField;
            EXPECT_EQ(nxgui::ToNarrow(property->GetHelpString()),
                      field.SegmName() + "_" + field.FieldName() + (key ? "\nKey field" : ""));
            const wxFont font = property->GetCell(0).GetFont();
            EXPECT_EQ(font.IsOk() && font.GetWeight() == wxFONTWEIGHT_BOLD, key) << field.FieldName();
            // Only the font and the text colour differ: the row is painted as every other.
            EXPECT_EQ(property->GetCell(0).GetBgCol(), grid->GetPropertyDefaultCell().GetBgCol());
        }
    }

    Screenshot(*frame.Get(), "desktop-map-key-field.png");

    // The grid's labels are the tooltips' names.
    const wxString label = frame->ResultsGrid()->GetTable()->GetRowLabelValue(0);
    bool labelled = false;
    for (int i = 0; i < map->FieldCount(); ++i)
        labelled = labelled || nxgui::ToWx(map->Field(i)->SegmName() + "_" + map->Field(i)->FieldName()) == label;
    EXPECT_TRUE(labelled) << label;

    // A box of the split segment's later field changes that field.
    const std::string later = map->Field(dtm.back())->FieldName();
    frame->IncludedFieldsGrid()->ChangePropertyValue(nxgui::ToWx(later), false);
    EXPECT_EQ(frame->CurrentMap()->Field(dtm.back())->Usage(), 0);
    EXPECT_EQ(home.ConfigInt("SELECT usageflag FROM mappings WHERE fieldname = '" + later + "'"), 0);
    EXPECT_TRUE(user.Dialogs().empty());
}

// Hovering a label of the results grid shows the whole field label as its tooltip: column labels in the
// horizontal view (also when scrolled), row labels in the vertical one; record numbers have none.
TEST(ResultsGrid, LabelTooltipsShowWholeFieldNames) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    frame->Show();
    wxGrid &grid = *frame->ResultsGrid();
    const auto hover = [&](wxWindow *window, wxPoint point) {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetEventObject(window);
        motion.SetPosition(point);
        window->ProcessWindowEvent(motion);
        return window->GetToolTipText();
    };

    frame->verticalView = false;
    frame->HandleArguments({Example("x12-850-purchase-order.edi")});
    ASSERT_GT(grid.GetNumberCols(), 8);
    wxWindow *cols = grid.GetGridColLabelWindow();
    wxWindow *rows = grid.GetGridRowLabelWindow();
    const int width = grid.GetColSize(0);
    EXPECT_EQ(hover(cols, {width / 2, 5}), grid.GetColLabelValue(0));
    EXPECT_EQ(hover(cols, {width + width / 2, 5}), grid.GetColLabelValue(1));
    EXPECT_EQ(hover(rows, {5, grid.GetRowSize(0) / 2}), "");
    grid.Scroll(20, 0);
    Pump();
    int firstShown = 0;
    grid.CalcUnscrolledPosition(0, 0, &firstShown, nullptr);
    firstShown = grid.XToCol(firstShown + 1);
    ASSERT_GT(firstShown, 0);
    EXPECT_EQ(hover(cols, {1, 5}), grid.GetColLabelValue(firstShown));

    frame->verticalView = true;
    frame->HandleArguments({Example("x12-850-purchase-order.edi")});
    EXPECT_EQ(hover(rows, {5, grid.GetRowSize(0) + grid.GetRowSize(1) / 2}), grid.GetRowLabelValue(1));
    EXPECT_EQ(hover(cols, {grid.GetColSize(0) / 2, 5}), "");
}

// The map pane lists fields by label without regard to case, and an occurrence field of repeated values after
// its first field and the occurrences before it, by number: "(10)" after "(9)".
TEST(MapPane, OccurrenceFieldsFollowTheirFirstField) {
    const struct {
        const char *left;
        const char *right;
        int sign;
    } cases[] = {
        {"PER_Name22", "PER_Name22 (2)", -1},
        {"PER_Name22 (2)", "PER_Name22 (10)", -1},
        {"PER_Name22 (9)", "PER_Name22 (10)", -1},
        {"PER_Name22 (10)", "PER_Number44", -1},
        {"per_name22", "PER_Name22 (2)", -1},
        {"PER_Name22 (2)", "PER_Name22 (2)", 0},
        {"b", "A", 1},
    };
    for (const auto &c : cases) {
        wxBoolProperty left(c.left, c.left), right(c.right, c.right);
        const int order = MapView::CompareLabels(nullptr, &left, &right);
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.left << " / " << c.right;
        const int reverse = MapView::CompareLabels(nullptr, &right, &left);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.right << " / " << c.left;
    }
}

// An occurrence field is never offered as the key: its count is no record count, and a record count shared with
// it marks the field that is not an occurrence.
TEST(MapPane, OccurrenceFieldsAreNoRecordCount) {
    nxedi::TranslationOptions options;
    nxedi::TableMappings map("unused.db", options);
    const struct {
        const char *name;
        int count;
    } fields[] = {{"A", 3}, {"A (2)", 2}, {"A (3)", 5}, {"B", 2}};
    for (const auto &f : fields) {
        nxedi::TableMapField &field = map.FieldFor("S", f.name, 1);
        for (int i = 0; i < f.count; ++i)
            field.IncrementCount();
    }
    EXPECT_EQ(MapView::RecordCounts(map), (std::vector<int>{2, 3}));
    MapView::SetLoopByCount(map, 2);
    EXPECT_EQ(map.FindField("A (2)")->Loop(), 0);
    EXPECT_EQ(map.FindField("B")->Loop(), 1);
}
