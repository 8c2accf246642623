// Files dropped onto the window are translated as if named on the command line; the file choosers start in the
// folder of the file last opened or exported.

#include "DesktopTestSupport.h"

#include "desktop/CommandIds.h"

#include <wx/filename.h>
#include <wx/propgrid/propgrid.h>

namespace {

enum class Delivery { Posted, Now };

//! A drop of `paths` onto the window, as the file manager makes it: posted, or handled at once as the toolkit
//! does from within its event dispatch (which is how a drop arrives while a run lets the window repaint).
void Drop(MainFrm &frame, const std::vector<std::string> &paths, Delivery delivery = Delivery::Posted) {
    // The event owns its array of names (the toolkit's convention).
    auto *files = new wxString[paths.size()];
    for (std::size_t i = 0; i < paths.size(); ++i)
        files[i] = nxgui::ToWx(paths[i]);
    wxDropFilesEvent drop(wxEVT_DROP_FILES, static_cast<int>(paths.size()), files);
    if (delivery == Delivery::Now)
        frame.ProcessWindowEvent(drop);
    else
        wxPostEvent(&frame, drop);
}

std::string FolderOf(const std::string &path) {
    return nxgui::ToNarrow(wxFileName(nxgui::ToWx(path)).GetPath());
}

} // namespace

// Each dropped file is translated in turn and added to the file history; the grid, the title and the map view
// show the last one.
TEST(Files, DroppedFilesAreTranslated) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    const std::string x12 = Example("x12-850-purchase-order.edi");
    const std::string edifact = Example("edifact-orders.edi");
    Drop(*frame.Get(), {x12, edifact});
    ASSERT_TRUE(PumpUntil([&] { return frame->CurrentEdiFile() == edifact && !frame->IsProcessing(); }));
    EXPECT_EQ(frame->FileHistory()->GetCount(), 2u);
    EXPECT_EQ(nxgui::ToNarrow(frame->FileHistory()->GetHistoryFile(0)), edifact);
    EXPECT_EQ(nxgui::ToNarrow(frame->FileHistory()->GetHistoryFile(1)), x12);
    EXPECT_EQ(frame->GetTitle(), nxgui::ToWx("Parvolin - [ " + edifact + " ]"));
    EXPECT_NE(Log(*frame.Get()).find("COMPLETE"), std::string::npos);
    EXPECT_GT(frame->ResultsTable()->RecordCount(), 0);
    ASSERT_NE(frame->CurrentMap(), nullptr);
    EXPECT_GT(frame->IncludedFieldsGrid()->GetRoot()->GetChildCount(), 0u);
    EXPECT_EQ(home.ConfigInt("SELECT count(*) FROM mapnames"), 2);
    EXPECT_TRUE(user.Dialogs().empty());
}

// A drop while a run is going is ignored: the run goes on to its end and nothing else is translated.
TEST(Files, DropDuringARunIsIgnored) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    const std::string file = WriteLongInterchange(home.Folder(), "long.edi", 16);
    // A posted event could wait past the run's last yield; the toolkit hands a drop over at once.
    DuringPass drop(*frame.Get(), [&] { Drop(*frame.Get(), {Example("x12-850-purchase-order.edi")}, Delivery::Now); });
    frame->HandleArguments({file});
    ASSERT_TRUE(drop.Fired());
    Pump();
    EXPECT_EQ(frame->CurrentEdiFile(), file);
    EXPECT_EQ(frame->FileHistory()->GetCount(), 1u);
    EXPECT_EQ(home.ConfigInt("SELECT count(*) FROM mapnames"), 1);
    EXPECT_NE(Log(*frame.Get()).find("COMPLETE"), std::string::npos) << Log(*frame.Get());
}

// The choosers start in the current folder at first, then in the folder of the newest file-history entry (the
// file last opened), and after an export in the export's folder until another file is opened. Open EDI's chooser
// is given that folder.
TEST(Files, ChoosersStartInTheFolderLastUsed) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    EXPECT_EQ(frame->ChooserFolder(), wxGetCwd());

    std::filesystem::create_directories(home / "in");
    const std::string opened =
        home.Folder().Write("in/order.edi", TempFolder::Read(Example("x12-850-purchase-order.edi")));
    frame->HandleArguments({opened});
    EXPECT_EQ(WithSlashes(frame->ChooserFolder()), WithSlashes(home / "in"));

    std::filesystem::create_directories(home / "out");
    ASSERT_TRUE(frame->ExportResultsTo(home / "out/results.csv", nxgui::ExportFormat::Csv));
    EXPECT_EQ(WithSlashes(frame->ChooserFolder()), WithSlashes(home / "out"));
    // Open EDI: the options dialog, then the chooser, which starts there; cancelled.
    std::string chooserFolder;
    user.Then(wxID_OK);
    user.Then([&](wxDialog &dialog) {
        chooserFolder = nxgui::ToNarrow(dynamic_cast<wxFileDialog &>(dialog).GetDirectory());
        return wxID_CANCEL;
    });
    wxCommandEvent open(wxEVT_MENU, wxID_OPEN);
    frame->ProcessWindowEvent(open);
    EXPECT_EQ(WithSlashes(chooserFolder), WithSlashes(home / "out"));

    const std::string example = Example("edifact-orders.edi");
    Drop(*frame.Get(), {example});
    ASSERT_TRUE(PumpUntil([&] { return frame->CurrentEdiFile() == example && !frame->IsProcessing(); }));
    EXPECT_EQ(WithSlashes(frame->ChooserFolder()), WithSlashes(FolderOf(example)));

    // A history entry whose folder is gone is passed over.
    std::filesystem::remove_all(home / "out");
    std::filesystem::create_directories(home / "gone");
    const std::string doomed = home.Folder().Write("gone/order.edi", TempFolder::Read(opened));
    frame->HandleArguments({doomed});
    std::filesystem::remove_all(home / "gone");
    EXPECT_EQ(frame->ChooserFolder(), wxGetCwd());
}
