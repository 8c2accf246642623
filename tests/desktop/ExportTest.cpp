// File > Export Results: the results grid written to CSV, CSV Vertical or XML through the writers of a run, so
// that an exported file equals the one the run wrote; its enable rule and its failures.

#include "DesktopTestSupport.h"

#include "desktop/CommandIds.h"
#include "engine/run/RunMessages.h"

#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>

namespace {

void Command(MainFrm &frame, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    frame.ProcessWindowEvent(command);
}

bool MenuEnabled(MainFrm &frame, int id) {
    frame.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return frame.GetMenuBar()->IsEnabled(id);
}

//! An answer for the export chooser: checks its caption and first filter, then chooses `path` and filter `filter`.
ModalScript::Answer ChooseExport(const std::string &path, int filter, int offered = -1) {
    return [=](wxDialog &dialog) {
        auto &chooser = dynamic_cast<wxFileDialog &>(dialog);
        EXPECT_EQ(chooser.GetMessage(), "Export Results");
        EXPECT_EQ(chooser.GetWildcard(), "CSV files (*.csv)|*.csv|CSV Vertical (*.csv)|*.csv|XML files (*.xml)|*.xml|"
                                         "JSON files (*.json)|*.json|JSON Lines (*.jsonl)|*.jsonl");
        EXPECT_TRUE(chooser.HasFlag(wxFD_SAVE) && chooser.HasFlag(wxFD_OVERWRITE_PROMPT));
        if (offered >= 0) {
            EXPECT_EQ(chooser.GetFilterIndex(), offered);
        }
        chooser.SetPath(nxgui::ToWx(path));
        chooser.SetFilterIndex(filter);
        return wxID_OK;
    };
}

//! The purchase order example with a line item's text holding characters that each format escapes, and without
//! the PER segment: translated with the example's map, its PER fields (filled empty) get no value at all, so
//! their cells are null values.
std::string WriteVariant(const TempFolder &folder) {
    std::string text = TempFolder::Read(Example("x12-850-purchase-order.edi"));
    const std::size_t per = text.find("PER*");
    text.erase(per, text.find('\n', per) + 1 - per);
    const std::string bag = "Insulated lunch bag, navy";
    text.replace(text.find(bag), bag.size(), "Insulated \"lunch\" bag, <navy & 'teal'");
    const std::string count = "SE*16*";
    text.replace(text.find(count), count.size(), "SE*15*");
    return folder.Write("variant.edi", text);
}

} // namespace

// Each format's export equals, byte for byte, the file the run wrote from the same table: with the columns in the
// map's order, empty texts where a field without "filled empty" has no value in a record, and null values where a
// filled-empty field has none anywhere. The chooser offers the layout of the view shown. JSON and JSON Lines are
// of the interchange the results came from, as the run wrote it beside the grid.
TEST(Export, EqualsTheFileOfTheRun) {
    struct Case {
        const char *format;
        const char *extension;
        int filter;
        bool vertical;
    };
    for (const Case &c :
         {Case{"CSV", "csv", 0, false}, Case{"CSV Vertical", "csv", 1, true}, Case{"XML", "xml", 2, false},
          Case{"XML", "xml", 2, true}, Case{"JSON", "json", 3, false}, Case{"JSON Lines", "jsonl", 4, true}}) {
        SCOPED_TRACE(std::string(c.format) + (c.vertical ? " (vertical view)" : ""));
        DesktopHome home;
        ModalScript user;
        Window frame(home);
        EXPECT_FALSE(MenuEnabled(*frame.Get(), ID_EXPORT_RESULTS));

        // The example makes the map; a header field then loses "filled empty".
        frame->HandleArguments({Example("x12-850-purchase-order.edi")});
        const wxString header = "Original_Purchase Order Number33";
        wxPropertyGrid &filled = *frame->FilledEmptyFieldsGrid();
        ASSERT_NE(filled.GetPropertyByName(header), nullptr);
        filled.ChangePropertyValue(header, false);

        const std::string ran = home / (std::string("run.") + c.extension);
        frame->currOutputFormat = c.format;
        frame->currOutputFile = ran;
        frame->verticalView = c.vertical;
        frame->HandleArguments({WriteVariant(home.Folder())});
        ASSERT_NE(Log(*frame.Get()).find("COMPLETE"), std::string::npos) << Log(*frame.Get());
        const std::string expected = TempFolder::Read(ran);
        ASSERT_NE(expected.find("4500012345"), std::string::npos) << expected;
        if (c.filter == 0) {
            // The fixture does what it says: an empty text, then null values.
            EXPECT_NE(expected.find(",\"\","), std::string::npos) << expected;
            EXPECT_NE(expected.find(",,"), std::string::npos) << expected;
        }
        ASSERT_TRUE(MenuEnabled(*frame.Get(), ID_EXPORT_RESULTS));

        const std::string exported = home / (std::string("export.") + c.extension);
        user.Then(ChooseExport(exported, c.filter, c.vertical ? 1 : 0));
        Command(*frame.Get(), ID_EXPORT_RESULTS);
        EXPECT_EQ(TempFolder::Read(exported), expected);
        EXPECT_EQ(user.Dialogs().size(), 1u);
    }
}

// Cancel writes nothing. A file that cannot be written is reported in the error box and leaves the window as it
// was; an existing file is replaced whole (here by the EDIFACT example's results, as its run wrote them).
TEST(Export, CancelAndFailures) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    frame->currOutputFormat = "XML";
    frame->currOutputFile = home / "run.xml";
    frame->HandleArguments({Example("edifact-orders.edi")});
    ASSERT_GT(frame->ResultsTable()->RecordCount(), 0);

    const auto listing = [&] { return Listing(home.Folder()); };
    const std::vector<std::string> before = listing();
    user.Then(wxID_CANCEL);
    Command(*frame.Get(), ID_EXPORT_RESULTS);
    EXPECT_EQ(listing(), before);

    std::filesystem::create_directories(home / "folder");
    for (const std::string &target : {home / "missing/out.csv", home / "folder"}) {
        SCOPED_TRACE(target);
        user.Then(ChooseExport(target, 0));
        user.Then(wxID_OK); // the error box
        Command(*frame.Get(), ID_EXPORT_RESULTS);
        ASSERT_EQ(user.Dialogs().size() % 2, 1u);
        EXPECT_EQ(user.Dialogs().back().message, "ERROR. Unable to write output file.");
        EXPECT_EQ(user.Dialogs().back().caption, "Message");
    }
    EXPECT_FALSE(std::filesystem::exists(home / "missing"));
    EXPECT_TRUE(std::filesystem::is_directory(home / "folder"));

    const std::string existing = home.Folder().Write("existing.xml", "old");
    user.Then(ChooseExport(existing, 2));
    Command(*frame.Get(), ID_EXPORT_RESULTS);
    EXPECT_EQ(TempFolder::Read(existing), TempFolder::Read(home / "run.xml"));
}

// Export is offered only while no run is going and the grid has records: not after New, not during a run.
TEST(Export, EnabledWithRecordsAndNoRun) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    frame->HandleArguments({Example("x12-850-purchase-order.edi")});
    EXPECT_TRUE(MenuEnabled(*frame.Get(), ID_EXPORT_RESULTS));
    Command(*frame.Get(), wxID_NEW);
    EXPECT_FALSE(MenuEnabled(*frame.Get(), ID_EXPORT_RESULTS));

    bool enabledDuringRun = true;
    DuringPass check(*frame.Get(), [&] { enabledDuringRun = MenuEnabled(*frame.Get(), ID_EXPORT_RESULTS); });
    frame->HandleArguments({WriteLongInterchange(home.Folder(), "long.edi", 16)});
    ASSERT_TRUE(check.Fired());
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_TRUE(MenuEnabled(*frame.Get(), ID_EXPORT_RESULTS));
}

// An export never writes over the interchange shown, the map database, the dictionary or the files SQLite keeps
// beside either database, whatever the chooser's overwrite question was answered: the run's refusal is shown
// and the file is as it was (a companion file that did not exist is not made).
TEST(Export, RefusesTheInterchangeAndTheDatabases) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    const std::string input = home.Folder().Write("order.edi", TempFolder::Read(Example("x12-850-purchase-order.edi")));
    frame->HandleArguments({input});
    ASSERT_GT(frame->ResultsTable()->RecordCount(), 0);
    const std::string config = home.UserFolder() + "/config.db";
    const std::string dictionary = home.UserFolder() + "/edid.db";
    struct Case {
        std::string target;
        const char *refusal;
    };
    for (const Case &c :
         {Case{input, nxedi::messages::outputIsInput}, Case{config, nxedi::messages::outputIsMapDatabase},
          Case{dictionary, nxedi::messages::outputIsDictionary},
          Case{config + "-journal", nxedi::messages::outputIsMapDatabaseFile},
          Case{config + "-wal", nxedi::messages::outputIsMapDatabaseFile},
          Case{dictionary + "-shm", nxedi::messages::outputIsDictionaryFile}}) {
        SCOPED_TRACE(c.target);
        const bool existed = std::filesystem::exists(c.target);
        const std::string before = existed ? TempFolder::Read(c.target) : std::string();
        user.Then(ChooseExport(c.target, 0));
        user.Then(wxID_OK); // the error box
        Command(*frame.Get(), ID_EXPORT_RESULTS);
        EXPECT_EQ(user.Dialogs().back().message, wxString("ERROR. ") + c.refusal);
        ASSERT_EQ(std::filesystem::exists(c.target), existed);
        if (existed) {
            EXPECT_EQ(TempFolder::Read(c.target), before);
        }
    }
    EXPECT_EQ(home.ConfigInt("SELECT count(*) FROM mapnames"), 1);
}
