// The map commands: load, rename, delete one and delete all saved translation maps. Every database failure is
// shown in the "ERROR. " box and leaves the window as it was before the command.

#include "desktop/DatabaseAdvice.h"
#include "desktop/DialogFit.h"
#include "desktop/MainFrm.h"
#include "desktop/WxText.h"
#include "desktop/frmSelectMap.h"
#include "storage/Connection.h"
#include "storage/ExceptionEdi.h"
#include "storage/ExceptionSl.h"
#include "storage/Query.h"
#include "storage/Transaction.h"

#include <wx/msgdlg.h>
#include <wx/textdlg.h>

namespace {

const char *const kLoadTitle = "Load Translation Map";
const char *const kDeleteTitle = "Delete Translation Map";
const char *const kRenamePrompt = "Enter translation map name :";
const char *const kRenameCaption = "Enter Map Name";
const char *const kDeleteAllQuestion = "Do you want to delete all maps?";
//! The question before one map is deleted: "Delete map " and the map's name, then "?".
const char *const kDeleteQuestionStart = "Delete map ";
const char *const kDeleteQuestionEnd = "?";

} // namespace

// The saved maps in the selection dialog; the chosen name, or empty when the user chose none.
std::string MainFrm::AskForMapName(const char *title) {
    frmSelectMap dialog(this, title);
    dialog.FillMapList(configDbPath);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return dialog.SelectedMapName();
}

// A map that cannot be loaded leaves the map loaded before in place.
void MainFrm::OnLoadMap(wxCommandEvent &) {
    // 1)
    if (!ConfirmDiscardMapChanges())
        return;
    try {
        // 2), 3)
        const std::string name = AskForMapName(kLoadTitle);
        if (name.empty())
            return;
        // 4), 5) Loaded with every switch off; the window's options record outlives every store built on it.
        mapOptions = nxedi::TranslationOptions();
        auto loaded = std::make_unique<nxedi::TableMappings>(configDbPath, mapOptions);
        nxsl::Connection::RequireExisting(configDbPath);
        loaded->LoadByName(name);
        currentMap = std::move(loaded);
        // 6)
        RefreshTitle();
        RefreshMapView();
    } catch (const nxsl::ExceptionSl &failure) {
        // 7)
        ShowError(nxgui::ToWx(nxgui::FailureLines(failure)));
    }
}

void MainFrm::OnRenameMap(wxCommandEvent &) {
    // 1) Only a map that was found or loaded has a stored row to rename.
    if (!currentMap || currentMap->Identity().empty())
        return;
    // 2)
    wxTextEntryDialog dialog(this, kRenamePrompt, kRenameCaption, nxgui::ToWx(currentMap->MapName()),
                             wxOK | wxCANCEL | wxCENTRE);
    nxgui::CentreOnParentWhenShown(dialog);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // 3) The map row found by the map's identity takes the new name; a failed save, or a name that another map
    //    has, keeps the old one.
    try {
        nxsl::Connection::RequireExisting(configDbPath);
        currentMap->Save(nxgui::ToNarrow(dialog.GetValue()));
    } catch (const nxsl::ExceptionSl &failure) {
        ShowError(nxgui::ToWx(nxgui::FailureLines(failure)));
    } catch (const nxedi::ExceptionEdi &refused) {
        ShowError(nxgui::ToWx(refused.GetString()));
    }
    RefreshTitle();
}

// The map's fields and its name row go in one transaction: a failure between them leaves both in place.
void MainFrm::OnDeleteMap(wxCommandEvent &) {
    try {
        // 1), 2)
        const std::string name = AskForMapName(kDeleteTitle);
        if (name.empty())
            return;
        // A destructive command asks, as Delete All does, with Cancel as the default answer.
        if (wxMessageBox(kDeleteQuestionStart + nxgui::ToWx(name) + kDeleteQuestionEnd, "Confirm",
                         wxOK | wxCANCEL | wxCANCEL_DEFAULT, this) != wxOK)
            return;
        // 3)
        nxsl::Connection::RequireExisting(configDbPath);
        nxsl::Connection connection(configDbPath);
        nxsl::Transaction transaction(connection);
        nxsl::Query query(connection);
        query.Prepare("SELECT * FROM mapnames WHERE mapname = '%q'", name.c_str());
        if (query.Step()) {
            const int id = query.GetInt("mapid");
            query.Finalize();
            connection.Execute("DELETE FROM mappings WHERE mapid = %i ", id);
            connection.Execute("DELETE FROM mapnames WHERE mapid = %i ", id);
        }
        query.Finalize();
        transaction.Commit();
        // 4)
        if (currentMap && currentMap->MapName() == name) {
            currentMap.reset();
            RefreshMapView();
        }
        // 5)
        RefreshTitle();
    } catch (const nxsl::ExceptionSl &failure) {
        // 6)
        ShowError(nxgui::ToWx(nxgui::FailureLines(failure)));
    }
}

void MainFrm::OnDeleteAllMaps(wxCommandEvent &) {
    // 1)
    // A destructive question: Cancel is the default answer.
    if (wxMessageBox(kDeleteAllQuestion, "Confirm", wxOK | wxCANCEL | wxCANCEL_DEFAULT, this) != wxOK)
        return;
    try {
        // 2) Both tables in one transaction.
        nxsl::Connection::RequireExisting(configDbPath);
        nxsl::Connection connection(configDbPath);
        nxsl::Transaction transaction(connection);
        connection.Execute("DELETE FROM mappings");
        connection.Execute("DELETE FROM mapnames");
        transaction.Commit();
        // 3), 4)
        currentMap.reset();
        RefreshMapView();
        RefreshTitle();
    } catch (const nxsl::ExceptionSl &failure) {
        ShowError(nxgui::ToWx(nxgui::FailureLines(failure)));
    }
}
