// The Translation Map menu: Load, Rename, Delete and Delete All on real config.db files, and what the user sees
// when the database refuses.

#include "DesktopTestSupport.h"

#include "desktop/CommandIds.h"
#include "desktop/frmSelectMap.h"
#include "storage/TableMapField.h"

#include <wx/choice.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textdlg.h>

#include <fstream>
#include <memory>

namespace {

void Command(MainFrm &frame, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    frame.ProcessWindowEvent(command);
}

void Execute(const DesktopHome &home, const std::string &sql) {
    nxsl::Connection connection(home.UserFolder() + "/config.db");
    connection.Execute("%s", sql.c_str());
}

std::vector<std::string> MapNames(const DesktopHome &home) {
    nxsl::Connection connection(home.UserFolder() + "/config.db");
    nxsl::Query query(connection);
    query.Prepare("SELECT mapname FROM mapnames ORDER BY mapid");
    std::vector<std::string> names;
    while (query.Step())
        names.push_back(query.GetTextOrEmpty(0));
    return names;
}

//! An answer for frmSelectMap: checks the title and the listed names, picks `name`, presses OK.
ModalScript::Answer Pick(const std::string &title, const std::vector<std::string> &listed, const std::string &name) {
    return [=](wxDialog &dialog) {
        auto &select = dynamic_cast<frmSelectMap &>(dialog);
        EXPECT_EQ(select.GetTitle(), title);
        std::vector<std::string> names;
        for (unsigned i = 0; i < select.MapList()->GetCount(); ++i)
            names.push_back(nxgui::ToNarrow(select.MapList()->GetString(i)));
        EXPECT_EQ(names, listed);
        EXPECT_EQ(select.MapList()->GetSelection(), listed.empty() ? wxNOT_FOUND : 0);
        select.MapList()->SetStringSelection(nxgui::ToWx(name));
        return wxID_OK;
    };
}

//! A window whose config.db holds the maps of both bundled examples, none of them loaded.
struct TwoMaps {
    DesktopHome home;
    ModalScript user;
    Window frame{home};
    std::string x12, edifact;
    TwoMaps() {
        frame->HandleArguments({Example("x12-850-purchase-order.edi"), Example("edifact-orders.edi")});
        const std::vector<std::string> names = MapNames(home);
        EXPECT_EQ(names.size(), 2u);
        if (names.size() == 2) {
            x12 = names[0];
            edifact = names[1];
        }
        Command(*frame.Get(), wxID_NEW);
    }
    std::string Caption() { return nxgui::ToNarrow(frame->AuiManager().GetPane("m_panel4").caption); }
    int Properties() { return static_cast<int>(frame->IncludedFieldsGrid()->GetRoot()->GetChildCount()); }
};

} // namespace

// Load shows the saved maps in database order and loads the one chosen into the map view; the grid and the log
// stay. With a modified map it asks first, and Cancel keeps that map.
TEST(MapCommands, Load) {
    TwoMaps t;
    t.frame->LogText()->SetValue("kept");
    t.user.Then(Pick("Load Translation Map", {t.x12, t.edifact}, t.edifact));
    Command(*t.frame.Get(), ID_LOAD_MAP);
    ASSERT_NE(t.frame->CurrentMap(), nullptr);
    EXPECT_EQ(t.frame->CurrentMap()->MapName(), t.edifact);
    EXPECT_EQ(t.Caption(), "Translation Map : [ " + t.edifact + " ]");
    EXPECT_GT(t.Properties(), 0);
    EXPECT_EQ(t.frame->LogText()->GetValue(), "kept");
    EXPECT_EQ(t.frame->CurrentEdiFile(), "");

    // A change that is not saved yet: Load asks, and Cancel leaves the map loaded.
    t.frame->CurrentMap()->SetFieldUsage(t.frame->CurrentMap()->Field(0)->FieldName(), 0);
    t.user.Then(wxID_CANCEL);
    Command(*t.frame.Get(), ID_LOAD_MAP);
    EXPECT_EQ(t.user.Dialogs().back().message, "Unsaved translation map changes will be lost.");
    EXPECT_EQ(t.frame->CurrentMap()->MapName(), t.edifact);

    t.user.Then(wxID_OK);
    t.user.Then(Pick("Load Translation Map", {t.x12, t.edifact}, t.x12));
    Command(*t.frame.Get(), ID_LOAD_MAP);
    EXPECT_EQ(t.frame->CurrentMap()->MapName(), t.x12);
    EXPECT_EQ(t.Caption(), "Translation Map : [ " + t.x12 + " ]");

    // Cancel in the list changes nothing.
    t.user.Then(wxID_CANCEL);
    Command(*t.frame.Get(), ID_LOAD_MAP);
    EXPECT_EQ(t.frame->CurrentMap()->MapName(), t.x12);
}

// Rename saves the loaded map under the new name: one row, the same identity. It is offered only with a map.
TEST(MapCommands, Rename) {
    TwoMaps t;
    t.frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(t.frame->GetMenuBar()->IsEnabled(ID_RENAME_MAP));
    t.user.Then(Pick("Load Translation Map", {t.x12, t.edifact}, t.x12));
    Command(*t.frame.Get(), ID_LOAD_MAP);
    t.frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(t.frame->GetMenuBar()->IsEnabled(ID_RENAME_MAP));
    const std::string identity = t.frame->CurrentMap()->Identity();

    t.user.Then([&](wxDialog &dialog) {
        auto &entry = dynamic_cast<wxTextEntryDialog &>(dialog);
        EXPECT_EQ(entry.GetTitle(), "Enter Map Name");
        EXPECT_EQ(entry.GetValue(), nxgui::ToWx(t.x12));
        entry.SetValue("Harbor orders");
        return wxID_OK;
    });
    Command(*t.frame.Get(), ID_RENAME_MAP);
    EXPECT_EQ(MapNames(t.home), (std::vector<std::string>{"Harbor orders", t.edifact}));
    EXPECT_EQ(t.home.ConfigInt("SELECT COUNT(*) FROM mapnames WHERE identity = '" + identity +
                               "' AND mapname = 'Harbor orders'"),
              1);
    EXPECT_EQ(t.Caption(), "Translation Map : [ Harbor orders ]");

    t.user.Then(wxID_CANCEL);
    Command(*t.frame.Get(), ID_RENAME_MAP);
    EXPECT_EQ(MapNames(t.home), (std::vector<std::string>{"Harbor orders", t.edifact}));

    // The name of another saved map is refused in the "ERROR. " box, and the map keeps its name.
    t.user.Then([&](wxDialog &dialog) {
        dynamic_cast<wxTextEntryDialog &>(dialog).SetValue(nxgui::ToWx(t.edifact));
        return wxID_OK;
    });
    t.user.Then(wxID_OK);
    Command(*t.frame.Get(), ID_RENAME_MAP);
    EXPECT_EQ(nxgui::ToNarrow(t.user.Dialogs().back().message),
              "ERROR. Another translation map is named \"" + t.edifact + "\"; choose another name.");
    EXPECT_EQ(t.user.Dialogs().back().caption, "Message");
    EXPECT_EQ(MapNames(t.home), (std::vector<std::string>{"Harbor orders", t.edifact}));
    EXPECT_EQ(t.frame->CurrentMap()->MapName(), "Harbor orders");
    EXPECT_EQ(t.Caption(), "Translation Map : [ Harbor orders ]");
}

// A config.db in which two maps share a name (made before names were kept unique) still works: the list shows
// the name twice, Load loads the first map of that name, Delete deletes the first.
TEST(MapCommands, NameSharedByTwoMapsFromBefore) {
    TwoMaps t;
    Execute(t.home, "UPDATE mapnames SET mapname = 'Same'");
    t.user.Then(Pick("Load Translation Map", {"Same", "Same"}, "Same"));
    Command(*t.frame.Get(), ID_LOAD_MAP);
    ASSERT_NE(t.frame->CurrentMap(), nullptr);
    const std::string identity = t.frame->CurrentMap()->Identity();
    EXPECT_EQ(t.home.ConfigInt("SELECT mapid FROM mapnames WHERE identity = '" + identity + "'"),
              t.home.ConfigInt("SELECT min(mapid) FROM mapnames"));

    t.user.Then(Pick("Delete Translation Map", {"Same", "Same"}, "Same"));
    t.user.Then(wxID_OK);
    Command(*t.frame.Get(), ID_DELETE_MAP);
    EXPECT_EQ(MapNames(t.home), std::vector<std::string>{"Same"});
    EXPECT_EQ(t.home.ConfigInt("SELECT COUNT(*) FROM mapnames WHERE identity = '" + identity + "'"), 0);
    EXPECT_EQ(t.frame->CurrentMap(), nullptr);
}

// Delete asks "Delete map NAME?" (Cancel the default) and, on OK, removes the chosen map and its fields; deleting
// the loaded map empties the map view, deleting another one leaves it. Delete All asks; Cancel keeps everything,
// OK empties both tables.
TEST(MapCommands, DeleteAndDeleteAll) {
    TwoMaps t;
    t.user.Then(Pick("Load Translation Map", {t.x12, t.edifact}, t.x12));
    Command(*t.frame.Get(), ID_LOAD_MAP);
    const int shown = t.Properties();

    t.user.Then(Pick("Delete Translation Map", {t.x12, t.edifact}, t.edifact));
    t.user.Then(wxID_CANCEL);
    Command(*t.frame.Get(), ID_DELETE_MAP);
    EXPECT_EQ(t.user.Dialogs().back().message, "Delete map " + t.edifact + "?");
    EXPECT_EQ(t.user.Dialogs().back().caption, "Confirm");
    EXPECT_TRUE(t.user.Dialogs().back().style & wxCANCEL_DEFAULT) << "a destructive question defaults to Cancel";
    EXPECT_EQ(MapNames(t.home).size(), 2u);

    t.user.Then(Pick("Delete Translation Map", {t.x12, t.edifact}, t.edifact));
    t.user.Then(wxID_OK);
    Command(*t.frame.Get(), ID_DELETE_MAP);
    EXPECT_EQ(MapNames(t.home), std::vector<std::string>{t.x12});
    EXPECT_EQ(t.home.ConfigInt("SELECT COUNT(*) FROM mappings WHERE mapid NOT IN (SELECT mapid FROM mapnames)"), 0);
    EXPECT_EQ(t.Properties(), shown);
    EXPECT_EQ(t.Caption(), "Translation Map : [ " + t.x12 + " ]");

    t.user.Then(Pick("Delete Translation Map", {t.x12}, t.x12));
    t.user.Then(wxID_OK);
    Command(*t.frame.Get(), ID_DELETE_MAP);
    EXPECT_TRUE(MapNames(t.home).empty());
    EXPECT_EQ(t.home.ConfigInt("SELECT COUNT(*) FROM mappings"), 0);
    EXPECT_EQ(t.frame->CurrentMap(), nullptr);
    EXPECT_EQ(t.Properties(), 0);
    EXPECT_EQ(t.Caption(), "Translation Map");

    // An empty list: OK gives no name and nothing happens.
    t.user.Then(Pick("Delete Translation Map", {}, ""));
    Command(*t.frame.Get(), ID_DELETE_MAP);

    // Delete All.
    t.frame->HandleArguments({Example("x12-850-purchase-order.edi")});
    ASSERT_EQ(MapNames(t.home).size(), 1u);
    t.user.Then(wxID_CANCEL);
    Command(*t.frame.Get(), ID_DELETE_ALL_MAPS);
    EXPECT_EQ(t.user.Dialogs().back().message, "Do you want to delete all maps?");
    EXPECT_EQ(t.user.Dialogs().back().caption, "Confirm");
    EXPECT_TRUE(t.user.Dialogs().back().style & wxCANCEL_DEFAULT) << "a destructive question defaults to Cancel";
    EXPECT_EQ(MapNames(t.home).size(), 1u);
    EXPECT_NE(t.frame->CurrentMap(), nullptr);
    t.user.Then(wxID_OK);
    Command(*t.frame.Get(), ID_DELETE_ALL_MAPS);
    EXPECT_TRUE(MapNames(t.home).empty());
    EXPECT_EQ(t.home.ConfigInt("SELECT COUNT(*) FROM mappings"), 0);
    EXPECT_EQ(t.frame->CurrentMap(), nullptr);
    EXPECT_EQ(t.Properties(), 0);
    EXPECT_EQ(t.Caption(), "Translation Map");
}

// Every command that reaches config.db shows a refusal in the "ERROR. " box and leaves the window usable and the
// database whole: Delete and Delete All undo their first statement when the second fails; a refused save after a
// check box change puts the box back.
TEST(MapCommands, DatabaseErrorsAreShownAndSurvived) {
    TwoMaps t;
    t.user.Then(Pick("Load Translation Map", {t.x12, t.edifact}, t.x12));
    Command(*t.frame.Get(), ID_LOAD_MAP);
    const int fields = t.home.ConfigInt("SELECT COUNT(*) FROM mappings");
    const auto lastError = [&] { return nxgui::ToNarrow(t.user.Dialogs().back().message); };
    const auto refuse = [&](const std::string &table, const std::string &what) {
        Execute(t.home, "CREATE TRIGGER refuse_" + what + "_" + table + " BEFORE " + what + " ON " + table +
                            " BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    };

    // The names refuse to go: Delete and Delete All keep the fields they had already removed.
    refuse("mapnames", "DELETE");
    t.user.Then(Pick("Delete Translation Map", {t.x12, t.edifact}, t.edifact));
    t.user.Then(wxID_OK);
    t.user.Then(wxID_OK);
    Command(*t.frame.Get(), ID_DELETE_MAP);
    EXPECT_EQ(lastError().rfind("ERROR. Error: ", 0), 0u) << lastError();
    EXPECT_NE(lastError().find("refused by test"), std::string::npos);
    EXPECT_EQ(t.user.Dialogs().back().caption, "Message");
    t.user.Then(wxID_OK);
    t.user.Then(wxID_OK);
    Command(*t.frame.Get(), ID_DELETE_ALL_MAPS);
    EXPECT_NE(lastError().find("refused by test"), std::string::npos);
    EXPECT_EQ(MapNames(t.home).size(), 2u);
    EXPECT_EQ(t.home.ConfigInt("SELECT COUNT(*) FROM mappings"), fields);
    EXPECT_NE(t.frame->CurrentMap(), nullptr);

    // Rename: the name row refuses to change; the map keeps its name.
    refuse("mapnames", "UPDATE");
    t.user.Then([](wxDialog &dialog) {
        dynamic_cast<wxTextEntryDialog &>(dialog).SetValue("Other");
        return wxID_OK;
    });
    t.user.Then(wxID_OK);
    Command(*t.frame.Get(), ID_RENAME_MAP);
    EXPECT_NE(lastError().find("refused by test"), std::string::npos);
    EXPECT_EQ(t.frame->CurrentMap()->MapName(), t.x12);
    EXPECT_EQ(t.Caption(), "Translation Map : [ " + t.x12 + " ]");

    // A check box whose save is refused springs back.
    refuse("mappings", "INSERT");
    refuse("mappings", "DELETE");
    wxPropertyGrid &included = *t.frame->IncludedFieldsGrid();
    const std::string name = t.frame->CurrentMap()->Field(0)->FieldName();
    const bool before = t.frame->CurrentMap()->Field(0)->Usage() == 1;
    t.user.Then(wxID_OK);
    included.ChangePropertyValue(included.GetPropertyByName(nxgui::ToWx(name)), !before);
    Pump();
    EXPECT_NE(lastError().find("refused by test"), std::string::npos);
    EXPECT_EQ(t.frame->CurrentMap()->Field(0)->Usage() == 1, before);
    EXPECT_EQ(included.GetPropertyByName(nxgui::ToWx(name))->GetValue().GetBool(), before);

    // A record count whose save is refused: the key field stays as stored and no reload is offered.
    std::vector<int> loops;
    for (int i = 0; i < t.frame->CurrentMap()->FieldCount(); ++i)
        loops.push_back(t.frame->CurrentMap()->Field(i)->Loop());
    wxChoice &choice = *t.frame->RecordCountChoice();
    choice.Append("1");
    choice.SetSelection(static_cast<int>(choice.GetCount()) - 1);
    wxCommandEvent chosen(wxEVT_CHOICE, ID_RECORD_COUNT);
    t.user.Then(wxID_OK);
    const std::size_t dialogsBefore = t.user.Dialogs().size();
    t.frame->ProcessWindowEvent(chosen);
    EXPECT_EQ(t.user.Dialogs().size(), dialogsBefore + 1);
    EXPECT_NE(lastError().find("refused by test"), std::string::npos);
    EXPECT_FALSE(t.frame->CurrentMap()->IsModified());
    for (int i = 0; i < t.frame->CurrentMap()->FieldCount(); ++i)
        EXPECT_EQ(t.frame->CurrentMap()->Field(i)->Loop(), loops[static_cast<std::size_t>(i)]);

    // The list of maps cannot be read: Load and Delete say so before any dialog.
    Execute(t.home, "ALTER TABLE mapnames RENAME TO mapnames_gone");
    for (int id : {ID_LOAD_MAP, ID_DELETE_MAP}) {
        const std::size_t shown = t.user.Dialogs().size();
        t.user.Then(wxID_OK);
        Command(*t.frame.Get(), id);
        EXPECT_EQ(t.user.Dialogs().size(), shown + 1);
        EXPECT_EQ(lastError(), "ERROR. Error: 1,. SQL: SELECT * FROM mapnames\n" + t.frame->ConfigDbPath() +
                                   ": no such table: mapnames");
    }
    EXPECT_EQ(t.frame->CurrentMap()->MapName(), t.x12);

    // config.db gone: the commands report it and do not create an empty one.
    std::filesystem::remove(t.home.UserFolder() + "/config.db");
    t.user.Then(wxID_OK);
    Command(*t.frame.Get(), ID_LOAD_MAP);
    EXPECT_NE(lastError().find("Connection failed."), std::string::npos) << lastError();
    EXPECT_FALSE(std::filesystem::exists(t.home.UserFolder() + "/config.db"));
}

// A run that fails before it finds its map leaves no map: the caption names none, and Rename is not offered (it
// would store an empty map).
TEST(MapCommands, NoMapAfterARunThatFoundNone) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    const std::string notEdi = home.Folder().Write("notes.txt", "nothing to translate here");
    frame->HandleArguments({notEdi});
    EXPECT_EQ(frame->CurrentMap(), nullptr);
    EXPECT_EQ(nxgui::ToNarrow(frame->AuiManager().GetPane("m_panel4").caption), "Translation Map");
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(ID_RENAME_MAP));
    Command(*frame.Get(), ID_RENAME_MAP);
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mapnames"), 0);
}

// A config.db that is damaged (not a database), missing or locked by another program ends no command: Open EDI,
// Load, Rename, Delete, Delete All, a map pane check box and a record count each show the database's error in the
// "ERROR. " box (for a damaged file with what to do about it), keep the loaded map, and leave the file as it was
// (a missing one is not created).
TEST(MapCommands, DamagedMissingOrLockedConfigDatabase) {
    enum class Broken { Damaged, Missing, Locked };
    struct Command {
        const char *name;
        std::function<void(TwoMaps &)> run;
        std::vector<ModalScript::Answer> answers; //!< before the error box
    };
    const auto menu = [](int id) { return [id](TwoMaps &t) { ::Command(*t.frame.Get(), id); }; };
    const auto answer = [](int id) { return [id](wxDialog &) { return id; }; };
    const std::vector<Command> commands = {
        {"Open EDI", menu(wxID_OPEN), {}},
        {"Load", menu(ID_LOAD_MAP), {}},
        {"Rename", menu(ID_RENAME_MAP), {[](wxDialog &dialog) {
             dynamic_cast<wxTextEntryDialog &>(dialog).SetValue("Other");
             return wxID_OK;
         }}},
        {"Delete", menu(ID_DELETE_MAP), {}},
        {"Delete All", menu(ID_DELETE_ALL_MAPS), {answer(wxID_OK)}},
        {"map pane",
         [](TwoMaps &t) {
             wxPropertyGrid &included = *t.frame->IncludedFieldsGrid();
             const nxedi::TableMapField &field = *t.frame->CurrentMap()->Field(0);
             included.ChangePropertyValue(included.GetPropertyByName(nxgui::ToWx(field.FieldName())),
                                          field.Usage() != 1);
             Pump();
         },
         {}},
        {"record count",
         [](TwoMaps &t) {
             wxChoice &choice = *t.frame->RecordCountChoice();
             choice.Append("1");
             choice.SetSelection(static_cast<int>(choice.GetCount()) - 1);
             wxCommandEvent chosen(wxEVT_CHOICE, ID_RECORD_COUNT);
             t.frame->ProcessWindowEvent(chosen);
         },
         {}},
    };
    const std::pair<Broken, const char *> states[] = {
        {Broken::Damaged, "damaged"}, {Broken::Missing, "missing"}, {Broken::Locked, "locked"}};
    for (const auto &[state, stateName] : states) {
        for (const Command &command : commands) {
            SCOPED_TRACE(std::string(command.name) + ", config.db " + stateName);
            TwoMaps t;
            t.user.Then(Pick("Load Translation Map", {t.x12, t.edifact}, t.x12));
            ::Command(*t.frame.Get(), ID_LOAD_MAP);
            ASSERT_NE(t.frame->CurrentMap(), nullptr);
            const std::string configDb = t.home.UserFolder() + "/config.db";
            std::string damaged;
            for (int i = 0; i < 8192; ++i)
                damaged += static_cast<char>((i * 7919 + 13) % 251);
            std::unique_ptr<nxsl::Connection> lock;
            if (state == Broken::Damaged)
                t.home.Folder().Write("data/ParvolinGui/config.db", damaged);
            else if (state == Broken::Missing)
                std::filesystem::remove(configDb);
            else {
                lock = std::make_unique<nxsl::Connection>(configDb);
                lock->Execute("BEGIN EXCLUSIVE");
            }

            for (const ModalScript::Answer &a : command.answers)
                t.user.Then(a);
            t.user.Then(wxID_OK); // the error box
            const std::size_t before = t.user.Dialogs().size();
            command.run(t);
            ASSERT_GT(t.user.Dialogs().size(), before);
            const ModalScript::Shown &last = t.user.Dialogs().back();
            EXPECT_EQ(nxgui::ToNarrow(last.message).rfind("ERROR. ", 0), 0u) << last.message;
            EXPECT_EQ(last.caption, "Message");
            // The storage layer's text, then a line with the file and SQLite's description of the failure.
            const std::string description = state == Broken::Damaged   ? "file is not a database"
                                            : state == Broken::Missing ? "unable to open database file"
                                                                       : "database is locked";
            const std::string message = nxgui::ToNarrow(last.message);
            const std::size_t lineEnd = message.find('\n');
            EXPECT_NE(lineEnd, std::string::npos) << message;
            // A file that is no database comes with what to do about it.
            std::string lines = t.frame->ConfigDbPath() + ": " + description;
            if (state == Broken::Damaged)
                lines += "\nRestore config.db from a backup, or close the program and move " + t.frame->ConfigDbPath() +
                         " away: the next start makes a new, empty one, without the saved translation maps.";
            if (lineEnd != std::string::npos) {
                EXPECT_EQ(message.substr(lineEnd + 1), lines);
            }
            ASSERT_TRUE(t.frame.Alive());
            ASSERT_NE(t.frame->CurrentMap(), nullptr);
            EXPECT_EQ(t.frame->CurrentMap()->MapName(), t.x12);
            if (state == Broken::Damaged) {
                std::ifstream file(configDb, std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), damaged);
            } else if (state == Broken::Missing) {
                EXPECT_FALSE(std::filesystem::exists(configDb));
            } else {
                lock->Execute("ROLLBACK");
                EXPECT_EQ(MapNames(t.home), (std::vector<std::string>{t.x12, t.edifact}));
            }
        }
    }
}
