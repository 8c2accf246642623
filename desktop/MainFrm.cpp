#include "desktop/MainFrm.h"

#include "common/InstallLayout.h"
#include "common/UserFolder.h"
#include "desktop/CommandIds.h"
#include "desktop/DatabaseAdvice.h"
#include "desktop/DesktopPaths.h"
#include "desktop/FramePlacer.h"
#include "desktop/RecentFiles.h"
#include "desktop/ResultGridTable.h"
#include "desktop/WxText.h"
#include "desktop/axStatusBar.h"
#include "storage/ExceptionSl.h"
#include "storage/Provisioning.h"
#include "storage/tools/dictionary/DictionarySources.h"

#include <wx/msgdlg.h>

namespace {

const char *const kAppTitle = "Parvolin";
const char *const kMapPaneCaption = "Translation Map";
const char *const kNoUserFolder = "Unable to open User directory to save configuration. Contact technical support.";
const char *const kUnsavedMap = "Unsaved translation map changes will be lost.";
//! The text of a failure that is neither the engine's, the database's nor the utilities'.
const char *const kUnexpected = "unexpected error";

} // namespace

wxBEGIN_EVENT_TABLE(MainFrm, wxFrame) EVT_MENU(wxID_NEW, MainFrm::OnNew) EVT_MENU(wxID_OPEN, MainFrm::OnOpen)
    EVT_MENU(wxID_EXIT, MainFrm::OnExit) EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, MainFrm::OnFileHistory)
        EVT_MENU(ID_TOGGLE_LOG, MainFrm::OnToggleLog) EVT_MENU(ID_TOGGLE_MAP, MainFrm::OnToggleMap)
            EVT_MENU(ID_SET_COLUMN_SIZES, MainFrm::OnSetColumnSizes) EVT_MENU(ID_FIND, MainFrm::OnFind)
                EVT_TEXT_ENTER(ID_FIND_TEXT, MainFrm::OnFind) EVT_MENU(ID_FIND_AND_BOOKMARK, MainFrm::OnFindAndBookmark)
                    EVT_MENU(ID_CLEAR_BOOKMARKS, MainFrm::OnClearBookmarks) EVT_MENU(ID_LOAD_MAP, MainFrm::OnLoadMap)
                        EVT_MENU(ID_RENAME_MAP, MainFrm::OnRenameMap) EVT_MENU(ID_DELETE_MAP, MainFrm::OnDeleteMap)
                            EVT_MENU(ID_DELETE_ALL_MAPS, MainFrm::OnDeleteAllMaps)
                                EVT_MENU(ID_STOP_PROCESSING, MainFrm::OnStop)
                                    EVT_CHOICE(ID_RECORD_COUNT, MainFrm::OnRecordCount)
                                        EVT_PG_CHANGED(ID_INCLUDED_FIELDS, MainFrm::OnIncludedFieldChanged)
                                            EVT_PG_CHANGED(ID_FILLED_EMPTY_FIELDS, MainFrm::OnFilledEmptyFieldChanged)
                                                EVT_CLOSE(MainFrm::OnClose)
    // Menu items are enabled and checked at idle time; the toolbar is set by UpdateToolStates.
    EVT_UPDATE_UI(wxID_NEW, MainFrm::OnUpdateIdleOnly) EVT_UPDATE_UI(wxID_OPEN, MainFrm::OnUpdateIdleOnly)
        EVT_UPDATE_UI_RANGE(wxID_FILE1, wxID_FILE9, MainFrm::OnUpdateIdleOnly)
            EVT_UPDATE_UI(ID_SET_COLUMN_SIZES, MainFrm::OnUpdateIdleOnly)
                EVT_UPDATE_UI(ID_FIND, MainFrm::OnUpdateIdleOnly) EVT_UPDATE_UI(ID_FIND_AND_BOOKMARK,
                                                                                MainFrm::OnUpdateIdleOnly)
                    EVT_UPDATE_UI(ID_CLEAR_BOOKMARKS, MainFrm::OnUpdateIdleOnly)
                        EVT_UPDATE_UI(ID_LOAD_MAP, MainFrm::OnUpdateIdleOnly)
                            EVT_UPDATE_UI(ID_DELETE_MAP, MainFrm::OnUpdateIdleOnly)
                                EVT_UPDATE_UI(ID_DELETE_ALL_MAPS, MainFrm::OnUpdateIdleOnly)
                                    EVT_UPDATE_UI(ID_RENAME_MAP, MainFrm::OnUpdateRename)
                                        EVT_UPDATE_UI(ID_TOGGLE_LOG, MainFrm::OnUpdateToggleLog)
                                            EVT_UPDATE_UI(ID_TOGGLE_MAP, MainFrm::OnUpdateToggleMap) wxEND_EVENT_TABLE()

                                                MainFrm::MainFrm(const wxString &appDirectory, wxWindow *parent,
                                                                 wxWindowID id, const wxString &title,
                                                                 const wxPoint &pos, const wxSize &size, long style)
    : wxFrame(parent, id, title, pos, size, style), fileHistory(std::make_unique<RecentFiles::History>(9, wxID_FILE1)) {
    // 1), 2) Defaults, file history and the translation run are set by the members.
    // 3) The per-user folder.
    OpenUserDirectory(appDirectory);
    // 4) - 16) Size limits, menus, toolbar, status bar and panes.
    // Both held to the screen: a small screen, or one scaled by 200 %, has less room than they ask for.
    const std::vector<wxRect> displays = DisplayAreas();
    SetMinSize(FitOnPrimaryDisplay(wxSize(1024, 700), displays));
    SetSize(FitOnPrimaryDisplay(GetSize(), displays));
    BuildMenus();
    BuildToolbar();
    statusBar = new axStatusBar(this);
    SetStatusBar(statusBar);
    SetStatusText("Ready", 0);
    statusBar->SetProgressRange(100);
    statusBar->SetProgressValue(0);
    BuildPanes();
    // 17) - 21) Placement, saved settings and layout, recent files, title.
    Centre(wxBOTH);
    LoadSettings();
    auiManager.Update();
    LoadRecentFiles();
    RefreshTitle();
    // 22) The dictionary, once for the life of the window.
    LoadDictionary();
    if (!dictionaryError.empty())
        CallAfter([this] { ShowError(nxgui::ToWx(dictionaryError)); });
    BindFileCommands();
    BindHelpCommands();
    TrackNormalPlace();
    // 23)
    UpdateToolStates();
}

MainFrm::~MainFrm() {
    // The map view and the grid may still refer to the map store; let them go first.
    currentMap.reset();
    // The history keeps a pointer to the menu, which is taken back while the menu still exists.
    // The pointer is null when the menus were not built.
    if (fileHistory && fileMenu != nullptr)
        fileHistory->RemoveMenu(fileMenu);
    // The manager hooks itself into the window's event handling and must be unhooked before the
    // window is destroyed.
    auiManager.UnInit();
}

void MainFrm::OpenUserDirectory(const wxString &appDirectory) {
    appDir = nxgui::ToNarrow(appDirectory);
    const auto folder = nxco::UserFolder();
    try {
        if (!folder)
            throw nxsl::ExceptionSl(0, "", "");
        // Creates the folder (private to the user) and the two databases where they are missing, and brings an
        // earlier dictionary of the programs' up to date; never touches the maps.
        const auto dictionary = nxdict::ProgramDictionary(appDir);
        nxsl::ProvisionUserFolder(*folder, dictionary.get());
    } catch (const nxsl::ExceptionSl &) {
        wxMessageBox(kNoUserFolder, "Message", wxOK | wxCENTRE, this);
        startFailed = true;
        return;
    }
    userDir = *folder;
    edidDbPath = nxgui::InFolder(userDir, "edid.db");
    configDbPath = nxgui::InFolder(userDir, "config.db");
    helpFilePath = nxco::ShippedManual(appDir);
}

void MainFrm::LoadDictionary() {
    if (startFailed)
        return;
    try {
        translationRun.LoadDefinitions(edidDbPath);
        dictionaryFailure = nullptr;
        dictionaryError.clear();
    } catch (...) {
        // A damaged or unreadable dictionary ends nothing: the window comes up and says what is wrong, and a run
        // tries the file again before it refuses to translate without it.
        dictionaryFailure = std::current_exception();
        dictionaryError = nxgui::CurrentFailureLines(kUnexpected);
    }
}

bool MainFrm::EnsureDictionary() {
    if (!dictionaryFailure)
        return true;
    // Only an empty dictionary is loaded again: a load that failed part way would be appended to.
    const nxedi::TransDefinitions &held = translationRun.Definitions();
    if (held.SegmentCount() == 0 && held.ElementCount() == 0 && held.SubElementCount() == 0 &&
        held.CodeDefinitionCount() == 0)
        LoadDictionary();
    return !dictionaryFailure;
}

void MainFrm::HandleArguments(const std::vector<std::string> &arguments) {
    // The window may have been closed before the event loop came to the arguments.
    if (closed)
        return;
    // Holds back a close asked for during a translation until the loop has ended. The scope's
    // destructor then finishes it, so nothing after the loop may rely on an open window.
    CommandScope scope(*this);
    for (const std::string &argument : arguments) {
        // The remaining files are dropped once a close is waiting.
        if (closePending)
            break;
        // Order matters: with "a.edi -debug b.edi", a.edi is translated before debug mode is
        // turned on and b.edi after.
        if (argument == "-debug") {
            debugMode = true;
        } else {
            TranslateFile(argument);
            // As after Open EDI, the map view shows the map the run used.
            RefreshMapView();
        }
    }
}

// True means the caller may go on: there is no map, it has no changes, or the user chose OK. The
// map itself is not touched; discarding it is left to the caller.
bool MainFrm::ConfirmDiscardMapChanges() {
    if (!currentMap || !currentMap->IsModified())
        return true;
    return wxMessageBox(kUnsavedMap, "Confirm", wxOK | wxCANCEL, this) == wxOK;
}

// Does not ask about unsaved changes; OnNew does so first. The file name and map are cleared
// before the title and map view are refreshed, since RefreshTitle reads both.
void MainFrm::NewTranslation() {
    currentEdiFile.clear();
    currentMap.reset();
    RefreshTitle();
    RefreshMapView();
    ClearResults();
    logText->Clear();
    statusBar->SetRunStatus(wxEmptyString);
}

void MainFrm::RefreshTitle() {
    wxString title = kAppTitle;
    if (!currentEdiFile.empty())
        title << " - [ " << nxgui::ToWx(currentEdiFile) << " ]";
    wxString caption = kMapPaneCaption;
    if (currentMap) {
        // A changed map named Orders gives "Translation Map : [ Orders ] - Modified".
        caption << " : [ " << nxgui::ToWx(currentMap->MapName()) << " ]";
        if (currentMap->IsModified())
            caption << " - Modified";
    }
    auiManager.GetPane("m_panel4").Caption(caption);
    auiManager.Update();
    SetTitle(title);
}

void MainFrm::ShowError(const wxString &text) {
    wxMessageBox("ERROR. " + text, "Message", wxOK | wxCENTRE, this);
}

bool MainFrm::ProcessEvent(wxEvent &event) {
    try {
        return wxFrame::ProcessEvent(event);
    } catch (...) {
        ShowCurrentFailure();
        // The event counts as handled, so wxWidgets does not look for another handler after the
        // failure.
        return true;
    }
}

void MainFrm::ShowCurrentFailure() {
    ShowError(nxgui::ToWx(nxgui::CurrentFailureLines(kUnexpected)));
}

bool MainFrm::IsPaneShown(const wxString &name) {
    // An unknown name gives a pane whose IsOk is false, which counts as not shown.
    const wxAuiPaneInfo &pane = auiManager.GetPane(name);
    return pane.IsOk() && pane.IsShown();
}

void MainFrm::TogglePane(const wxString &name) {
    // Must be a reference: changes to a copy would not reach the manager.
    wxAuiPaneInfo &pane = auiManager.GetPane(name);
    if (!pane.IsOk())
        return;
    pane.Show(!pane.IsShown());
    auiManager.Update();
}

void MainFrm::ShowPane(const wxString &name) {
    wxAuiPaneInfo &pane = auiManager.GetPane(name);
    // A pane already shown is left alone, which saves a new layout.
    if (!pane.IsOk() || pane.IsShown())
        return;
    pane.Show();
    auiManager.Update();
}

// Commands.

void MainFrm::OnNew(wxCommandEvent &) {
    if (ConfirmDiscardMapChanges())
        NewTranslation();
}

void MainFrm::OnOpen(wxCommandEvent &) {
    OpenEdiFile(std::string());
}

void MainFrm::OnExit(wxCommandEvent &) {
    // Sent as a close that can be refused, so OnClose can still ask about unsaved map changes.
    Close(false);
}

void MainFrm::OnFileHistory(wxCommandEvent &event) {
    // The menu id gives the index: wxID_FILE3 is entry 2.
    const std::size_t entry = static_cast<std::size_t>(event.GetId() - wxID_FILE1);
    if (entry >= fileHistory->GetCount())
        return;
    const std::string path = nxgui::ToNarrow(fileHistory->GetHistoryFile(entry));
    // An empty path is what OnOpen passes when it has no file to name, so an empty entry must not
    // be passed on.
    if (!path.empty())
        OpenEdiFile(path);
}

void MainFrm::OnToggleLog(wxCommandEvent &) {
    TogglePane("m_panel3");
}

void MainFrm::OnToggleMap(wxCommandEvent &) {
    TogglePane("m_panel4");
}

void MainFrm::OnStop(wxCommandEvent &) {
    // Only raises the flag; a run ends when it next reads it through IsStopRequested.
    stopRequested = true;
}

void MainFrm::OnUpdateIdleOnly(wxUpdateUIEvent &event) {
    event.Enable(!processing);
}

void MainFrm::OnUpdateRename(wxUpdateUIEvent &event) {
    // Besides an idle window, renaming needs a map whose identity is not empty.
    event.Enable(!processing && currentMap && !currentMap->Identity().empty());
}

void MainFrm::OnUpdateToggleLog(wxUpdateUIEvent &event) {
    event.Check(IsPaneShown("m_panel3"));
}

void MainFrm::OnUpdateToggleMap(wxUpdateUIEvent &event) {
    event.Check(IsPaneShown("m_panel4"));
}

// Closing.

void MainFrm::OnClose(wxCloseEvent &event) {
    // 1) A run in progress stops at its next stop query.
    stopRequested = true;
    // A close is already waiting, so the user is not asked a second time.
    if (closePending)
        return event.Veto();
    // 2)
    if (event.CanVeto() && !ConfirmDiscardMapChanges())
        return event.Veto();
    // The run and the commands that called it still use the map store and the window: finish when they return.
    if (processing || commandDepth > 0) {
        // From here the outermost CommandScope finishes the close when it ends.
        closePending = true;
        if (event.CanVeto())
            event.Veto();
        return;
    }
    FinishClose();
}

void MainFrm::FinishClose() {
    // Cleared first, so that a CommandScope ending later does not finish the close again.
    closePending = false;
    // Destroy only schedules the deletion of a top-level window. Until then this flag makes queued
    // arguments return at once and silences a late report from the help opener.
    closed = true;
    // 3) - 5)
    SaveSettings();
    currentMap.reset();
    Destroy();
}

// Scopes nest: arguments raise the depth to 1 and a translation inside them to 2. The return to 1
// leaves a waiting close alone; the return to 0 completes it.
MainFrm::CommandScope::CommandScope(MainFrm &frame) : frame(frame) {
    ++frame.commandDepth;
}

// Runs when a command throws, too, so an exception neither leaves the depth raised nor loses a
// waiting close.
MainFrm::CommandScope::~CommandScope() {
    if (--frame.commandDepth == 0 && frame.closePending)
        frame.FinishClose();
}
