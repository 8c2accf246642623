// What the window shows of bytes that are not valid UTF-8: the rule of the CSV and XML files (each such byte as its
// ISO-8859-1 character, valid UTF-8 beside it as it is), in the cells of a run and of bytes put straight into the
// grid, and Find finds what the cells show.

#include "DesktopTestSupport.h"

#include "desktop/CommandIds.h"

namespace {

struct Form {
    const char *name;
    std::string bytes;
    //! What the cell shows, as UTF-8.
    std::string shown;
};

//! A table of the forms that are not valid UTF-8 (each byte then reads as ISO-8859-1), and one beside valid text.
const std::vector<Form> &Forms() {
    static const std::vector<Form> forms = {
        {"over-long 2-byte", "\xC0\xAF", "\u00C0\u00AF"},
        {"over-long 3-byte", "\xE0\x80\xAF", "\u00E0\u0080\u00AF"},
        {"over-long 4-byte", "\xF0\x80\x80\xAF", "\u00F0\u0080\u0080\u00AF"},
        {"surrogate", "\xED\xA0\x80", "\u00ED\u00A0\u0080"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\u00F4\u0090\u0080\u0080"},
        {"F5 lead", "\xF5\x80\x80\x80", "\u00F5\u0080\u0080\u0080"},
        {"F7 lead", "\xF7\xBF\xBF\xBF", "\u00F7\u00BF\u00BF\u00BF"},
        {"5-byte form", "\xF8\x88\x80\x80\x80", "\u00F8\u0088\u0080\u0080\u0080"},
        {"6-byte form", "\xFC\x84\x80\x80\x80\x80", "\u00FC\u0084\u0080\u0080\u0080\u0080"},
        {"truncated", "\xE2\x82", "\u00E2\u0082"},
        {"lone continuation", "\x80", "\u0080"},
        {"valid beside invalid", "\xC3\xA9\xE9\xF5", "\u00E9\u00E9\u00F5"},
    };
    return forms;
}

void Command(MainFrm &frame, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    frame.ProcessWindowEvent(command);
}

//! The row of the vertical view whose label (segment name, then field name) is `label`, or -1.
int RowOf(wxGrid &grid, const std::string &label) {
    for (int row = 0; row < grid.GetNumberRows(); ++row)
        if (nxgui::ToNarrow(grid.GetRowLabelValue(row)) == label)
            return row;
    return -1;
}

} // namespace

// A UNOW interchange with each form in a value, and one in a segment tag: the cells and the field label show the
// bytes as the output files hold them, and Find goes to the cell that shows the typed text.
TEST(InvalidUtf8, RunShowsWhatTheFilesHold) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    wxGrid &grid = *frame->ResultsGrid();
    std::string values;
    for (const Form &form : Forms())
        values += "+a" + form.bytes + "z";
    const std::string input =
        home.Folder().Write("unow.edi", "UNA:+.? 'UNB+UNOW:3+UTFSENDER+RECEIVER+101127:1719+1'UNH+1+ORDERS:D:96A:UN'"
                                        "ZZZ" +
                                            values + "'Z\xF5+tagged'UNT+4+1'UNZ+1+1'");
    frame->verticalView = true;
    frame->HandleArguments({input});
    ASSERT_EQ(grid.GetNumberCols(), 1) << Log(*frame.Get());
    for (std::size_t i = 0; i < Forms().size(); ++i) {
        const Form &form = Forms()[i];
        const std::string position = std::to_string(i + 1);
        const int row = RowOf(grid, "ZZZ_ZZZ_" + position + position);
        ASSERT_GE(row, 0) << form.name;
        EXPECT_EQ(grid.GetCellValue(row, 0), wxString::FromUTF8("a" + form.shown + "z")) << form.name;
    }
    const int tagged = RowOf(grid, "Z\u00F5_Z\u00F5_11");
    ASSERT_GE(tagged, 0);
    EXPECT_EQ(grid.GetCellValue(tagged, 0), "tagged");

    for (const Form &form : {Forms()[5], Forms().back()}) {
        grid.SetGridCursor(0, 0);
        frame->FindText()->SetValue(wxString::FromUTF8(form.shown));
        Command(*frame.Get(), ID_FIND);
        EXPECT_EQ(grid.GetCellValue(grid.GetGridCursorRow(), 0), wxString::FromUTF8("a" + form.shown + "z"))
            << form.name;
    }
    EXPECT_TRUE(user.Dialogs().empty());
}

// Bytes that reach the grid as they are (labels and values of a map or table that did not come through a run's
// decoding) are shown by the same rule, and Find matches them as shown, even where valid UTF-8 and other bytes mix.
TEST(InvalidUtf8, CellsAndFindFollowTheSameRule) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    wxGrid &grid = *frame->ResultsGrid();
    ResultGridTable &table = *frame->ResultsTable();
    table.Reset(false);
    for (std::size_t field = 0; field < Forms().size(); ++field)
        table.AddField(static_cast<int>(field), "F" + Forms()[field].bytes);
    table.AppendRecord();
    for (std::size_t field = 0; field < Forms().size(); ++field)
        table.SetCell(static_cast<int>(field), "a" + Forms()[field].bytes + "z");
    table.SyncGrid();
    for (std::size_t field = 0; field < Forms().size(); ++field) {
        const Form &form = Forms()[field];
        const int col = static_cast<int>(field);
        EXPECT_EQ(nxgui::ToWx(form.bytes), wxString::FromUTF8(form.shown)) << form.name;
        EXPECT_EQ(grid.GetColLabelValue(col), wxString::FromUTF8("F" + form.shown)) << form.name;
        EXPECT_EQ(grid.GetCellValue(0, col), wxString::FromUTF8("a" + form.shown + "z")) << form.name;

        grid.SetGridCursor(0, col == 0 ? 1 : 0);
        frame->FindText()->SetValue(wxString::FromUTF8("a" + form.shown));
        Command(*frame.Get(), ID_FIND);
        EXPECT_EQ(grid.GetGridCursorCol(), col) << form.name;
    }
    EXPECT_TRUE(user.Dialogs().empty());
}
