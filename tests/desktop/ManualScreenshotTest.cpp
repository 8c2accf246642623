// The options dialog as the user meets it after a first translation, grabbed for the user manual: the map made by
// that translation in the map list, CSV output chosen with a file name.

#include "DesktopTestSupport.h"

#include "desktop/frmOpenEDIFile.h"

TEST(ManualScreenshot, OpenEdiFileDialog) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    frame->HandleArguments({Example("x12-850-purchase-order.edi")});
    ASSERT_NE(Log(*frame.Get()).find("COMPLETE"), std::string::npos);
    frame->currOutputFormat = "CSV";
    frame->currOutputFile = home / "orders.csv";
    frame->Show();
    Pump();

    user.Then([&](wxDialog &dialog) {
        auto &options = dynamic_cast<frmOpenEDIFile &>(dialog);
        EXPECT_EQ(dialog.GetTitle(), "Open EDI File");
        EXPECT_EQ(options.MapList()->GetStringSelection(), "Auto-match existing map");
        EXPECT_NE(options.MapList()->FindString("850 - NORTHWINDRETAIL"), wxNOT_FOUND);
        EXPECT_EQ(options.FormatList()->GetStringSelection(), "CSV");
        EXPECT_TRUE(options.FileNameBox()->IsEnabled());
        Screenshot(dialog, "dialog-open-edi-file.png", true);
        dialog.Hide();
        return wxID_CANCEL;
    });
    wxCommandEvent open(wxEVT_MENU, wxID_OPEN);
    frame->ProcessWindowEvent(open);
    EXPECT_EQ(user.Dialogs().size(), 1u);
}
