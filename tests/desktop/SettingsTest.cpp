// config.ini and recent.ini: what a start reads, what a close writes, and a window placed where the user can
// reach it whatever the file says.

#include "DesktopTestSupport.h"

#include "common/ConfigFile.h"
#include "desktop/DesktopSettings.h"
#include "desktop/FramePlacer.h"

#include <wx/filehistory.h>
#include <wx/menu.h>

namespace {

std::string ConfigPath(const DesktopHome &home) {
    return home.UserFolder() + "/config.ini";
}

//! A window that starts, then closes the way the user closes it (settings saved).
void StartAndClose(const DesktopHome &home, const std::function<void(MainFrm &)> &beforeClose) {
    Window frame(home);
    beforeClose(*frame.Get());
    frame->Close(true);
    Pump();
    EXPECT_FALSE(frame.Alive());
}

} // namespace

// A stored place is kept when the user can reach the window there. A size below the minimum grows to it, a huge
// one shrinks to the display it is on (never below the minimum), and a window whose top edge shows on no display
// is centred on the primary one.
TEST(FramePlacement, KeptWithinReach) {
    const wxSize minimum(1024, 700);
    const std::vector<wxRect> displays = {wxRect(0, 0, 1280, 800), wxRect(1280, 0, 1920, 1080)};
    struct Case {
        const char *name;
        wxRect stored;
        wxRect placed;
    };
    const Case cases[] = {
        {"on the primary display", {10, 20, 1100, 720}, {10, 20, 1100, 720}},
        {"on the second display", {1400, 100, 1500, 900}, {1400, 100, 1500, 900}},
        {"too small", {10, 20, 200, -50}, {10, 20, 1024, 700}},
        {"too large", {0, 0, 100000, 90000}, {0, 0, 1280, 800}},
        {"too large on the second display", {1300, 0, 100000, 90000}, {1300, 0, 1920, 1080}},
        {"far right", {50000, 10, 1100, 720}, {90, 40, 1100, 720}},
        {"above every display", {10, -5000, 1100, 720}, {90, 40, 1100, 720}},
        {"caption above the top", {10, -200, 1100, 720}, {90, 40, 1100, 720}},
        {"partly off to the left, caption reachable", {-500, 10, 1100, 720}, {-500, 10, 1100, 720}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceFrame(c.stored, minimum, displays), c.placed);
    }
}

// The file's keys in their order (the window's place with whether it was maximised), the repeats switch after the
// pane layout; a missing key reads as false, 0 or
// empty (the format as "None"), only "true" is true, an empty format stays empty; column widths are kept within
// 0 to 500.
TEST(SettingsFile, KeysReadAndWritten) {
    DesktopHome home;
    std::filesystem::create_directories(home.UserFolder());
    StoredSettings stored;
    stored.settings.currMapName = "Harbor orders";
    stored.settings.currOutputFile = "/tmp/out.csv";
    stored.settings.currOutputFormat = "CSV Vertical";
    stored.hasFrame = true;
    stored.frame = {-8, 30, 1100, 720};
    stored.auiPerspective = "layout2|name=m_panel1;state=1";
    stored.settings.repeatFields = true;
    stored.settings.maxOutputFactor = 1000;
    WriteSettingsFile(ConfigPath(home), stored);
    EXPECT_EQ(TempFolder::Read(ConfigPath(home)),
              "validate=true\r\nenvelopeFields=false\r\nqualifierFields=false\r\nverticalView=true\r\n"
              "autoSelectMap=true\r\ncurrMapName=Harbor orders\r\ncurrOutputFormat=CSV Vertical\r\n"
              "currOutputFile=/tmp/out.csv\r\nfirstColSize=250\r\nautoSizeFirst=true\r\ndataColsSize=200\r\n"
              "frame.posx=-8\r\nframe.posy=30\r\nframe.width=1100\r\nframe.height=720\r\nframe.maximized=false\r\n"
              "auiPerspective=layout2|name=m_panel1;state=1\r\nrepeatFields=true\r\nmaxOutputFactor=1000\r\n");
    stored.hasFrame = false;
    WriteSettingsFile(ConfigPath(home), stored);
    EXPECT_EQ(TempFolder::Read(ConfigPath(home)).find("frame."), std::string::npos);

    struct Case {
        const char *text;
        bool validate, verticalView;
        std::string format;
        int firstColSize, dataColsSize;
        bool hasFrame;
        bool repeatFields = false;
        //! A missing or broken output factor reads as the default, never as no limit.
        int maxOutputFactor = 256;
    };
    const Case cases[] = {
        {"validate=True\nverticalView=true\nrepeatFields=True\n", false, true, "None", 0, 0, false},
        {"repeatFields=true\nmaxOutputFactor=0\n", false, false, "None", 0, 0, false, true, 0},
        {"maxOutputFactor=1000\n", false, false, "None", 0, 0, false, false, 1000},
        {"maxOutputFactor=-1\n", false, false, "None", 0, 0, false, false, 256},
        {"maxOutputFactor=ten\n", false, false, "None", 0, 0, false, false, 256},
        {"maxOutputFactor=\n", false, false, "None", 0, 0, false, false, 256},
        {"validate=true\ncurrOutputFormat=\nfirstColSize=12abc\ndataColsSize= 90\n", true, false, "", 12, 90, false},
        {"firstColSize=-5\ndataColsSize=99999999999\nframe.width=0\nframe.height=500\n", false, false, "None", 0, 500,
         false},
        {"frame.width=1\n", false, false, "None", 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        home.Folder().Write("data/ParvolinGui/config.ini", c.text);
        StoredSettings read;
        ASSERT_TRUE(ReadSettingsFile(ConfigPath(home), read));
        EXPECT_EQ(read.settings.validate, c.validate);
        EXPECT_EQ(read.settings.verticalView, c.verticalView);
        EXPECT_FALSE(read.settings.autoSelectMap);
        EXPECT_EQ(read.settings.currOutputFormat, c.format);
        EXPECT_EQ(read.settings.firstColSize, c.firstColSize);
        EXPECT_EQ(read.settings.dataColsSize, c.dataColsSize);
        EXPECT_EQ(read.hasFrame, c.hasFrame);
        EXPECT_EQ(read.settings.repeatFields, c.repeatFields);
        EXPECT_EQ(read.settings.maxOutputFactor, c.maxOutputFactor);
    }
    std::filesystem::remove(ConfigPath(home));
    StoredSettings untouched;
    untouched.settings.currMapName = "before";
    EXPECT_FALSE(ReadSettingsFile(ConfigPath(home), untouched));
    EXPECT_EQ(untouched.settings.currMapName, "before");
    EXPECT_TRUE(untouched.settings.validate);
}

// A first start without config.ini has the defaults and a centred window of 1048 x 700.
TEST(Settings, FirstStartDefaults) {
    DesktopHome home;
    Window frame(home);
    EXPECT_TRUE(frame->validate);
    EXPECT_FALSE(frame->envelopeFields);
    EXPECT_FALSE(frame->qualifierFields);
    EXPECT_FALSE(frame->repeatFields);
    EXPECT_EQ(frame->maxOutputFactor, 256);
    EXPECT_TRUE(frame->verticalView);
    EXPECT_TRUE(frame->autoSelectMap);
    EXPECT_EQ(frame->currOutputFormat, "None");
    EXPECT_EQ(frame->firstColSize, 250);
    EXPECT_TRUE(frame->autoSizeFirst);
    EXPECT_EQ(frame->dataColsSize, 200);
    EXPECT_EQ(frame->GetSize(), wxSize(1048, 700));
    EXPECT_EQ(frame->FileHistory()->GetCount(), 0u);
}

// Everything a close writes comes back at the next start: options, output choice, column sizes, the window's
// place, a closed log pane, and the nine files opened last, newest first, at the end of the File menu.
TEST(Settings, SurviveARestart) {
    DesktopHome home;
    std::vector<std::string> files;
    for (int i = 1; i <= 11; ++i)
        files.push_back(home.Folder().Write("file" + std::to_string(i) + ".edi", "x"));
    StartAndClose(home, [&](MainFrm &frame) {
        frame.validate = false;
        frame.envelopeFields = true;
        frame.repeatFields = true;
        frame.maxOutputFactor = 4096;
        frame.verticalView = false;
        frame.autoSelectMap = false;
        frame.currMapName = "Harbor orders";
        frame.currOutputFormat = "XML";
        frame.currOutputFile = "/tmp/orders.xml";
        frame.firstColSize = 120;
        frame.autoSizeFirst = false;
        frame.dataColsSize = 80;
        frame.SetSize(30, 40, 1100, 720);
        frame.TogglePane("m_panel3");
        for (const std::string &file : files)
            frame.FileHistory()->AddFileToHistory(nxgui::ToWx(file));
    });
    const nxco::ConfigFile written(ConfigPath(home));
    EXPECT_EQ(written.GetValue("frame.width"), "1100");
    EXPECT_EQ(written.Entries().front().key, "validate");
    EXPECT_EQ(written.Entries().back().key, "maxOutputFactor");

    Window frame(home);
    EXPECT_FALSE(frame->validate);
    EXPECT_TRUE(frame->envelopeFields);
    EXPECT_TRUE(frame->repeatFields);
    EXPECT_EQ(frame->maxOutputFactor, 4096);
    EXPECT_FALSE(frame->verticalView);
    EXPECT_FALSE(frame->autoSelectMap);
    EXPECT_EQ(frame->currMapName, "Harbor orders");
    EXPECT_EQ(frame->currOutputFormat, "XML");
    EXPECT_EQ(frame->currOutputFile, "/tmp/orders.xml");
    EXPECT_EQ(frame->firstColSize, 120);
    EXPECT_FALSE(frame->autoSizeFirst);
    EXPECT_EQ(frame->dataColsSize, 80);
    EXPECT_EQ(frame->GetRect(), wxRect(30, 40, 1100, 720));
    EXPECT_FALSE(frame->IsPaneShown("m_panel3"));
    EXPECT_TRUE(frame->IsPaneShown("m_panel4"));
    wxFileHistory &history = *frame->FileHistory();
    ASSERT_EQ(history.GetCount(), 9u);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(nxgui::ToNarrow(history.GetHistoryFile(i)), files[10 - i]);
    wxMenu *fileMenu = frame->GetMenuBar()->GetMenu(0);
    EXPECT_NE(fileMenu->FindItem(wxID_FILE1), nullptr);
    EXPECT_NE(fileMenu->FindItem(wxID_FILE9), nullptr);
    EXPECT_EQ(fileMenu->GetMenuItems().back()->GetId(), wxID_FILE9);
    // Every entry alike, also those of one folder: its number, the file's name, then its whole path.
    for (std::size_t i = 0; i < 9; ++i) {
        const std::string &file = files[10 - i];
        const std::string name = std::filesystem::path(file).filename().string();
        EXPECT_EQ(fileMenu->GetLabel(wxID_FILE1 + static_cast<int>(i)),
                  nxgui::ToWx("&" + std::to_string(i + 1) + " " + name + " - " + file));
    }
    const std::string other = home.Folder().Write("other/a & b.edi", "x");
    history.AddFileToHistory(nxgui::ToWx(other));
    EXPECT_EQ(fileMenu->GetLabel(wxID_FILE1),
              nxgui::ToWx("&1 a && b.edi - " + std::string(other).replace(other.find('&'), 1, "&&")));
    EXPECT_EQ(fileMenu->GetLabel(wxID_FILE2), nxgui::ToWx("&2 file11.edi - " + files[10]));
}

// Without frame keys (a close while minimised writes none, see SettingsFile) the next start keeps the built size
// and centres the window. Hand-edited "True" reads as false, and a stored size or place out of reach is brought
// back. (The virtual display has no window manager, so a real minimise cannot be made here.)
TEST(Settings, NoFrameKeysAndHandEditedValues) {
    DesktopHome home;
    StartAndClose(home, [](MainFrm &) {});
    nxco::ConfigFile written(ConfigPath(home));
    ASSERT_TRUE(written.RemoveKey("frame.width"));
    written.Save();
    {
        Window frame(home);
        EXPECT_EQ(frame->GetSize(), wxSize(1048, 700));
        const wxRect screen = DisplayAreas().front();
        EXPECT_EQ(frame->GetPosition(), wxPoint((screen.GetWidth() - 1048) / 2, (screen.GetHeight() - 700) / 2));
    }

    home.Folder().Write("data/ParvolinGui/config.ini",
                        "validate=True\r\nframe.posx=-90000\r\nframe.posy=70000\r\nframe.width=99999999\r\n"
                        "frame.height=-3\r\n");
    Window frame(home);
    EXPECT_FALSE(frame->validate);
    const wxRect placed = frame->GetRect();
    const wxRect screen = DisplayAreas().front();
    EXPECT_GE(placed.GetWidth(), 1024);
    EXPECT_GE(placed.GetHeight(), 700);
    EXPECT_LE(placed.GetWidth(), std::max(1024, screen.GetWidth()));
    EXPECT_TRUE(screen.Contains(placed.GetTopLeft())) << placed.x << "," << placed.y;
}

// A pane left floating where no display shows it (a display since removed) comes back with its caption on the
// primary display; one that was reachable stays where it was.
TEST(Settings, FloatingPaneBroughtOntoADisplay) {
    DesktopHome home;
    const wxRect screen = DisplayAreas().front();
    StartAndClose(home, [](MainFrm &frame) {
        frame.AuiManager().GetPane("m_panel3").Float().FloatingPosition(-6000, 9000).FloatingSize(480, 200);
        frame.AuiManager().GetPane("m_panel4").Float().FloatingPosition(40, 50).FloatingSize(290, 500);
        frame.AuiManager().Update();
    });
    Window frame(home);
    const wxAuiPaneInfo &log = frame->AuiManager().GetPane("m_panel3");
    ASSERT_TRUE(log.IsFloating());
    EXPECT_TRUE(screen.Contains(log.floating_pos)) << log.floating_pos.x << "," << log.floating_pos.y;
    const wxAuiPaneInfo &map = frame->AuiManager().GetPane("m_panel4");
    ASSERT_TRUE(map.IsFloating());
    EXPECT_EQ(map.floating_pos, wxPoint(40, 50));
}
