// The main window as a first start builds it: title, panes, menus, toolbar, status bar, the per-user folder, the
// enable rules, New, the help command and the failed starts.

#include "DesktopTestSupport.h"

#include "desktop/CommandIds.h"

#include <wx/image.h>
#include <wx/menu.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>

namespace {

//! One menu entry as the window shows it; an empty text stands for a separator.
struct MenuEntry {
    // Compared as a plain number, so these tables pin the values behind the id constants. A
    // separator's id is not looked at.
    int id;
    // The full label as wxWidgets stores it: "&" marks the mnemonic and the part after the tab is
    // the shortcut, so "&New\tCtrl+N" checks the title and the key together.
    const char *text;
    const char *help;
    bool check;
};

// Compares the menu with `entries` position by position from the top. The menu may hold more items
// than are listed; extra ones at the end pass unchecked. The ASSERTs leave this helper only, so
// the calling test goes on with its next menu.
void ExpectMenu(wxMenu *menu, const std::vector<MenuEntry> &entries) {
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->GetMenuItemCount(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const wxMenuItem *item = menu->FindItemByPosition(i);
        const MenuEntry &expected = entries[i];
        // Separators take up a position of their own, so they must be listed to keep the later
        // entries aligned. They have no label or help to compare, hence the `continue`.
        if (*expected.text == '\0') {
            EXPECT_TRUE(item->IsSeparator()) << "position " << i;
            continue;
        }
        EXPECT_EQ(item->GetId(), expected.id) << expected.text;
        EXPECT_EQ(item->GetItemLabel(), expected.text);
        EXPECT_EQ(item->GetHelp(), expected.help) << expected.text;
        EXPECT_EQ(item->IsCheckable(), expected.check) << expected.text;
    }
}

//! Whether the menu item `id` is enabled after the update-UI handlers have run.
bool MenuEnabled(MainFrm &frame, int id) {
    // Enabled states and check marks change only when update-UI events are handled, which
    // otherwise happens as the program idles or a menu opens. Without this call the menu bar would
    // give the state of the last refresh.
    frame.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return frame.GetMenuBar()->IsEnabled(id);
}

//! Whether `bitmap` shows something: pixels of more than one colour among those not transparent.
bool ShowsAPicture(const wxBitmap &bitmap) {
    const wxImage image = bitmap.ConvertToImage();
    std::set<unsigned long> colours;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (image.HasAlpha() && image.GetAlpha(x, y) < 64)
                continue;
            if (image.HasMask() && image.GetRed(x, y) == image.GetMaskRed() &&
                image.GetGreen(x, y) == image.GetMaskGreen() && image.GetBlue(x, y) == image.GetMaskBlue())
                continue;
            colours.insert((static_cast<unsigned long>(image.GetRed(x, y)) << 16) |
                           (static_cast<unsigned long>(image.GetGreen(x, y)) << 8) | image.GetBlue(x, y));
        }
    return colours.size() > 1;
}

} // namespace

TEST(MainWindow, FirstStartBuildsTheWindowAndTheUserFolder) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    ASSERT_FALSE(frame->StartFailed()) << frame->DictionaryError();

    // The per-user folder, private to the user, with both databases provisioned.
    if (!RunsOnWindows()) {
        struct stat folder {};
        ASSERT_EQ(stat(home.UserFolder().c_str(), &folder), 0);
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(home.UserFolder() + "/config.db"));
    EXPECT_GT(std::filesystem::file_size(home.UserFolder() + "/edid.db"), 0u);
    EXPECT_EQ(WithSlashes(frame->ConfigDbPath()), WithSlashes(home.UserFolder() + "/config.db"));
    EXPECT_EQ(WithSlashes(frame->EdidDbPath()), WithSlashes(home.UserFolder() + "/edid.db"));
    EXPECT_EQ(WithSlashes(frame->HelpFilePath()), WithSlashes(home.programDir() + "/Parvolin.pdf"));

    // Title, size and panes.
    EXPECT_EQ(frame->GetTitle(), "Parvolin");
    EXPECT_EQ(frame->GetSize(), wxSize(1048, 700));
    EXPECT_EQ(frame->GetMinSize(), wxSize(1024, 700));
    wxAuiManager &aui = frame->AuiManager();
    EXPECT_EQ(aui.GetPane("m_panel4").caption, "Translation Map");
    EXPECT_EQ(aui.GetPane("m_panel3").caption, "Output");
    EXPECT_EQ(aui.GetPane("m_panel1").window, frame->ResultsGrid());
    EXPECT_EQ(aui.GetPane("m_panel3").dock_direction, wxAUI_DOCK_BOTTOM);
    EXPECT_EQ(aui.GetPane("m_panel4").dock_direction, wxAUI_DOCK_RIGHT);
    auto *output = wxDynamicCast(aui.GetPane("m_panel3").window, wxNotebook);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetPageText(0), "Translation Log");
    auto *map = wxDynamicCast(aui.GetPane("m_panel4").window, wxNotebook);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetPageText(0), "Included Fields");
    EXPECT_EQ(map->GetPageText(1), "Filled Empty Fields");
    EXPECT_EQ(frame->IncludedFieldsGrid()->GetId(), ID_INCLUDED_FIELDS);
    EXPECT_EQ(frame->FilledEmptyFieldsGrid()->GetId(), ID_FILLED_EMPTY_FIELDS);
    EXPECT_TRUE(frame->IncludedFieldsGrid()->HasFlag(wxPG_AUTO_SORT));

    // Menus.
    wxMenuBar *bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&View");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Translation Map");
    EXPECT_EQ(bar->GetMenuLabel(3), "&Help");
    ExpectMenu(bar->GetMenu(0), {{5002, "&New\tCtrl+N", "New Translation", false},
                                 {5000, "&Open EDI...\tCtrl+O", "Load EDI file...", false},
                                 {1021, "&Export Results...", "Export the results grid to a file", false},
                                 {0, "", "", false},
                                 {5006, "E&xit\tAlt+X", "Close application", false}});
    ExpectMenu(bar->GetMenu(1), {{1008, "Toggle Translation &Log\tCtrl+1", "Toggle Translation Log View", true},
                                 {1009, "Toggle Translation &Map\tCtrl+2", "Toggle Translation Map View", true},
                                 {0, "", "", false},
                                 {1016, "Set Column Sizes...", "Set Column Sizes", false},
                                 {0, "", "", false},
                                 {1017, "Find\tCtrl+F", "Find", false},
                                 {1019, "Find And Bookmark\tCtrl+Shift+F", "Find And Bookmark", false},
                                 {1020, "Clear Bookmarks", "Clear Bookmarks", false}});
    ExpectMenu(bar->GetMenu(2), {{1011, "&Load...\tCtrl+L", "Load Saved Translation Map", false},
                                 {1012, "Rename...\tCtrl+R", "Rename Translation Map", false},
                                 {0, "", "", false},
                                 {1013, "&Delete...\tCtrl+D", "Delete Saved Translation Map", false},
                                 {1014, "Delete All...", "Delete All Saved Translation Maps", false}});
    ExpectMenu(bar->GetMenu(3), {{5015, "&Documentation...", "Help documentation", false}});
    EXPECT_EQ(wxID_FILE1, 5051);

    // Toolbar, in order: tools (id, label, short help), separators and controls.
    wxToolBar *toolbar = frame->GetToolBar();
    struct Tool {
        int id; // -1: separator; 0: a control, given by `label` for a text or by its id
        const char *label;
        const char *help;
    };
    const std::vector<Tool> tools = {
        {5002, "New", "New Translation"},
        {5000, "Load EDI", "Open EDI file..."},
        {-1, "", ""},
        {1003, "Stop Processing", "Stop Processing"},
        {-1, "", ""},
        {1016, "Set Column Sizes", "Set Column Sizes"},
        {-1, "", ""},
        {0, "Adjust Record Count: ", ""},
        {1015, "", ""},
        {-1, "", ""},
        {0, "Find: ", ""},
        {1018, "", ""},
        {1022, "", ""},
        {1017, "Find", "Find"},
        {1019, "Find And Bookmark", "Find And Bookmark"},
        {1020, "Clear Bookmarks", "Clear Bookmarks"},
        {-1, "", ""},
        {1011, "Load Translation Map", "Load Translation Map"},
    };
    ASSERT_EQ(toolbar->GetToolsCount(), tools.size());
    // Each tool shows a picture of its own (a missing stock picture would show the same stand-in on several).
    std::map<std::string, std::string> toolOfPicture;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const wxToolBarToolBase *tool = toolbar->GetToolByPos(static_cast<int>(i));
        if (tool->IsSeparator() || tool->IsControl())
            continue;
        const wxImage image = tool->GetNormalBitmap().ConvertToImage();
        const std::string pixels(reinterpret_cast<const char *>(image.GetData()),
                                 static_cast<std::size_t>(image.GetWidth() * image.GetHeight() * 3));
        const auto [seen, added] = toolOfPicture.emplace(pixels, nxgui::ToNarrow(tool->GetLabel()));
        EXPECT_TRUE(added) << nxgui::ToNarrow(tool->GetLabel()) << " shows the picture of " << seen->second;
    }
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const wxToolBarToolBase *tool = toolbar->GetToolByPos(static_cast<int>(i));
        const Tool &expected = tools[i];
        if (expected.id == -1) {
            EXPECT_TRUE(tool->IsSeparator()) << "position " << i;
        } else if (expected.id == 0 || tool->IsControl()) {
            ASSERT_TRUE(tool->IsControl()) << "position " << i;
            if (expected.id == 0)
                EXPECT_EQ(tool->GetControl()->GetLabel(), expected.label);
            else
                EXPECT_EQ(tool->GetControl()->GetId(), expected.id);
        } else {
            EXPECT_EQ(tool->GetId(), expected.id) << "position " << i;
            EXPECT_EQ(tool->GetLabel(), expected.label);
            EXPECT_EQ(tool->GetShortHelp(), expected.help);
            EXPECT_TRUE(tool->GetNormalBitmap().IsOk()) << expected.label;
            EXPECT_TRUE(ShowsAPicture(tool->GetNormalBitmap())) << expected.label << ": a blank picture";
        }
    }
    EXPECT_EQ(frame->RecordCountChoice()->GetCount(), 0u);
    EXPECT_TRUE(frame->FindText()->HasFlag(wxTE_PROCESS_ENTER));

    // Status bar: four fields, "Ready", the gauge over field 2.
    axStatusBar *status = frame->StatusBar();
    ASSERT_EQ(status->GetFieldsCount(), 4);
    EXPECT_EQ(status->GetStatusWidth(1), 520);
    EXPECT_EQ(status->GetStatusWidth(2), 120);
    EXPECT_EQ(status->GetStatusWidth(3), 70);
    EXPECT_EQ(status->GetStatusText(0), "Ready");
    EXPECT_EQ(status->Gauge()->GetRange(), 100);
    EXPECT_EQ(status->Gauge()->GetValue(), 0);

    // Idle: every command but Stop and Rename (no map yet) is enabled.
    for (int id : {5002, 5000, 5006, 1008, 1009, 1016, 1017, 1019, 1020, 1011, 1013, 1014, 5015})
        EXPECT_TRUE(MenuEnabled(*frame.Get(), id)) << id;
    EXPECT_FALSE(MenuEnabled(*frame.Get(), ID_RENAME_MAP));
    EXPECT_FALSE(toolbar->GetToolEnabled(ID_STOP_PROCESSING));
    EXPECT_TRUE(toolbar->GetToolEnabled(wxID_OPEN));
    EXPECT_TRUE(frame->FindText()->IsEnabled());
    EXPECT_TRUE(user.Dialogs().empty());
}

// A start must leave databases it finds untouched. config.db is put there empty, so a size of 0
// afterwards shows that nothing was written into it or copied over it. edid.db has to be a real
// dictionary, because the start fails on an empty one.
TEST(MainWindow, ExistingDatabasesAreKept) {
    DesktopHome home;
    // The folder has to be made first, since an ofstream does not create missing directories and
    // would fail without a word.
    std::filesystem::create_directories(home.UserFolder());
    { std::ofstream(home.UserFolder() + "/config.db") << ""; }
    const auto built = std::filesystem::path(PARVOLIN_BUILT_DICTIONARY);
    std::filesystem::copy_file(built, home.UserFolder() + "/edid.db");
    ModalScript user;
    Window frame(home);
    EXPECT_FALSE(frame->StartFailed());
    EXPECT_EQ(std::filesystem::file_size(home.UserFolder() + "/config.db"), 0u);
}

// A dictionary that cannot be loaded ends nothing: the window starts and tells why in the "ERROR. " box, with the
// file and SQLite's description, and for a file that is no database what to do; each run then refuses, with the
// same lines in the log, until the file can be loaded.
TEST(MainWindow, DictionaryThatCannotBeLoaded) {
    struct Case {
        const char *what;
        std::string content;
        const char *detail; //!< in the box's lines
        bool advice;        //!< the box says to restore the file or move it away
    };
    std::string damaged;
    for (int i = 0; i < 4096; ++i)
        damaged += static_cast<char>((i * 7919 + 13) % 251);
    for (const Case &c : {Case{"no database", damaged, "/edid.db: file is not a database", true},
                          Case{"no tables", "", "ediSegments", false}}) {
        SCOPED_TRACE(c.what);
        DesktopHome home;
        std::filesystem::create_directories(home.UserFolder());
        home.Folder().Write("data/ParvolinGui/edid.db", c.content);
        ModalScript user;
        user.Then(wxID_OK);
        Window frame(home);
        EXPECT_FALSE(frame->StartFailed());
        Pump();
        ASSERT_EQ(user.Dialogs().size(), 1u);
        // Paths compared with "/" as separator: Windows writes "\\".
        const std::string box = WithSlashes(user.Dialogs()[0].message);
        EXPECT_EQ(box.rfind("ERROR. ", 0), 0u) << box;
        EXPECT_NE(box.find(c.detail), std::string::npos) << box;
        EXPECT_EQ(box.find("Restore edid.db from a backup, or close the program and move " +
                           WithSlashes(frame->UserDir()) +
                           "/edid.db away: the next start makes a new one from the program's dictionary.") !=
                      std::string::npos,
                  c.advice)
            << box;

        frame->HandleArguments({Example("x12-850-purchase-order.edi")});
        EXPECT_NE(WithSlashes(Log(*frame.Get())).find(c.detail), std::string::npos) << Log(*frame.Get());
        EXPECT_EQ(frame->ResultsTable()->RecordCount(), 0);
        EXPECT_NE(frame->StatusBar()->RunFailure(), nullptr);
        EXPECT_EQ(TempFolder::Read(home.UserFolder() + "/edid.db"), c.content);

        // Put right while the program runs, the dictionary is loaded by the next run.
        std::filesystem::copy_file(PARVOLIN_BUILT_DICTIONARY, home.UserFolder() + "/edid.db",
                                   std::filesystem::copy_options::overwrite_existing);
        frame->HandleArguments({Example("x12-850-purchase-order.edi")});
        EXPECT_NE(Log(*frame.Get()).find("COMPLETE"), std::string::npos) << Log(*frame.Get());
        EXPECT_EQ(frame->DictionaryError(), "");
    }
}

// A start that cannot go on builds no usable window: the caller destroys it unshown and the program ends.
TEST(MainWindow, FailedStarts) {
    {
        // The per-user folder cannot be made (a file stands where it should be).
        DesktopHome home;
        std::filesystem::create_directories(home / "data");
        { std::ofstream(home.UserFolder()) << "x"; }
        ModalScript user;
        user.Then(wxID_OK);
        Window frame(home);
        EXPECT_TRUE(frame->StartFailed());
        ASSERT_EQ(user.Dialogs().size(), 1u);
        EXPECT_EQ(user.Dialogs()[0].message,
                  "Unable to open User directory to save configuration. Contact technical support.");
        EXPECT_EQ(user.Dialogs()[0].caption, "Message");
    }
}

// Runs an example file and reads back the title and the map caption it leaves, then switches each
// pane off and on again through its menu command.
TEST(MainWindow, TitleAndPaneToggles) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    frame->HandleArguments({Example("x12-850-purchase-order.edi")});
    EXPECT_EQ(frame->GetTitle(), "Parvolin - [ " + Example("x12-850-purchase-order.edi") + " ]");
    EXPECT_EQ(frame->AuiManager().GetPane("m_panel4").caption, "Translation Map : [ 850 - NORTHWINDRETAIL ]");

    // The two view toggles hide and show their panes, with check marks that follow.
    for (const auto &[id, pane] : {std::pair{ID_TOGGLE_LOG, "m_panel3"}, std::pair{ID_TOGGLE_MAP, "m_panel4"}}) {
        // A command event made by hand does not flip the menu's check mark as a click would. The
        // mark changes only in the update-UI pass, so that pass runs before each IsChecked().
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_TRUE(frame->GetMenuBar()->IsChecked(id));
        wxCommandEvent toggle(wxEVT_MENU, id);
        frame->ProcessWindowEvent(toggle);
        EXPECT_FALSE(frame->IsPaneShown(pane));
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(frame->GetMenuBar()->IsChecked(id));
        // The same event object is sent a second time, which brings the pane back.
        frame->ProcessWindowEvent(toggle);
        EXPECT_TRUE(frame->IsPaneShown(pane));
    }
}

// New asks before a map with unsaved changes is dropped; Cancel keeps everything as it was.
TEST(MainWindow, NewWithAndWithoutAModifiedMap) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    const std::string file = Example("x12-850-purchase-order.edi");
    wxCommandEvent newCommand(wxEVT_MENU, wxID_NEW);

    // A completed run saved its map: New asks nothing.
    frame->HandleArguments({file});
    ASSERT_NE(frame->CurrentMap(), nullptr);
    // A precondition for the silent New below: with a modified map, New would ask first.
    ASSERT_FALSE(frame->CurrentMap()->IsModified());
    frame->ProcessWindowEvent(newCommand);
    EXPECT_TRUE(user.Dialogs().empty());
    EXPECT_EQ(frame->CurrentMap(), nullptr);
    EXPECT_EQ(frame->GetTitle(), "Parvolin");
    EXPECT_EQ(frame->AuiManager().GetPane("m_panel4").caption, "Translation Map");
    EXPECT_EQ(frame->ResultsGrid()->GetNumberRows(), 0);
    EXPECT_EQ(frame->ResultsGrid()->GetNumberCols(), 0);
    EXPECT_TRUE(frame->LogText()->IsEmpty());
    EXPECT_EQ(frame->StatusBar()->GetStatusText(axStatusBar::RunStatusField), "");

    // A stopped run leaves its grown map unsaved and modified.
    const std::string longFile = WriteLongInterchange(home.Folder(), "long.edi", 16);
    // Has to be in place before HandleArguments() starts the run, and to live until it ends: the
    // callback presses Stop while the run is still working.
    DuringPass stop(*frame.Get(), [&] {
        wxCommandEvent click(wxEVT_TOOL, ID_STOP_PROCESSING);
        frame->ProcessWindowEvent(click);
    });
    frame->HandleArguments({longFile});
    // If the run had ended before Stop was pressed, its map would be saved and unmodified, and the
    // question tested below would never come up.
    ASSERT_TRUE(stop.Fired());
    ASSERT_NE(frame->CurrentMap(), nullptr);
    ASSERT_TRUE(frame->CurrentMap()->IsModified());
    EXPECT_EQ(frame->AuiManager().GetPane("m_panel4").caption, "Translation Map : [ 850 - LONGRUNSENDER ] - Modified");
    // Kept to show that Cancel leaves the log as it was.
    const wxString log = frame->LogText()->GetValue();

    user.Then(wxID_CANCEL);
    frame->ProcessWindowEvent(newCommand);
    ASSERT_EQ(user.Dialogs().size(), 1u);
    EXPECT_EQ(user.Dialogs()[0].message, "Unsaved translation map changes will be lost.");
    EXPECT_EQ(user.Dialogs()[0].caption, "Confirm");
    // Masked to the two buttons, so an icon or other style flags do not matter.
    EXPECT_EQ(user.Dialogs()[0].style & (wxOK | wxCANCEL), wxOK | wxCANCEL);
    EXPECT_NE(frame->CurrentMap(), nullptr);
    EXPECT_EQ(frame->CurrentEdiFile(), longFile);
    EXPECT_EQ(frame->LogText()->GetValue(), log);

    user.Then(wxID_OK);
    frame->ProcessWindowEvent(newCommand);
    // The script keeps every dialog since the start of the test, so 2 is the question answered
    // with Cancel plus this one.
    EXPECT_EQ(user.Dialogs().size(), 2u);
    EXPECT_EQ(frame->CurrentMap(), nullptr);
    EXPECT_EQ(frame->CurrentEdiFile(), "");
    EXPECT_EQ(frame->GetTitle(), "Parvolin");
}

// Help opens Parvolin.pdf next to the program with xdg-open; the two failures give the two messages.
TEST(MainWindow, ShowHelp) {
    POSIX_ONLY("the document opens through xdg-open; Windows opens it through the shell, which "
               "tests/windows/desktop-under-wine.sh drives");
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string tools = home / "tools";
    std::filesystem::create_directories(tools);
    const auto opener = [&](int exitCode) {
        const std::string script = tools + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (home / "opened") << "'\nexit " << exitCode
                              << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    };
    const wxString notFound = "ERROR. Unable to open help file Parvolin.PDF. File not found.";
    // A desktop without a shell's file associations asks for a PDF viewer, not for one program by name.
    const wxString noViewer = "ERROR. Unable to open help file Parvolin.PDF. Do you have a PDF viewer installed?";
    SetVariable("PATH", tools);

    // No document next to the program (one in the per-user folder does not count).
    { std::ofstream(home.UserFolder() + "/Parvolin.pdf") << "%PDF-1.4\n"; }
    opener(0);
    user.Then(wxID_OK);
    frame->ShowHelp();
    ASSERT_EQ(user.Messages(), std::vector<wxString>{notFound});
    EXPECT_EQ(user.Dialogs()[0].caption, "Message");

    // The document is there and the opener shows it: no message, the path handed over as it is.
    { std::ofstream(home.programDir() + "/Parvolin.pdf") << "%PDF-1.4\n"; }
    frame->ShowHelp();
    EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(home / "opened"); }));
    Pump();
    wxMilliSleep(100);
    Pump();
    EXPECT_EQ(TempFolder::Read(home / "opened"), home.programDir() + "/Parvolin.pdf");
    EXPECT_EQ(user.Dialogs().size(), 1u);

    // The opener knows no program for the type (its exit code 3).
    opener(3);
    user.Then(wxID_OK);
    frame->ShowHelp();
    EXPECT_TRUE(PumpUntil([&] { return user.Dialogs().size() == 2; }));
    EXPECT_EQ(user.Dialogs().back().message, noViewer);

    // No opener at all.
    std::filesystem::remove(tools + "/xdg-open");
    user.Then(wxID_OK);
    frame->ShowHelp();
    EXPECT_EQ(user.Dialogs().size(), 3u);
    EXPECT_EQ(user.Dialogs().back().message, noViewer);

    SetVariable("PATH", savedPath);
}
