#pragma once

#include "desktop/DesktopSettings.h"
#include "desktop/ResultsExport.h"
#include "engine/run/ReportRun.h"
#include "storage/TableMappings.h"
#include "storage/TranslationOptions.h"

#include <wx/aui/aui.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class axStatusBar;
class ResultGridTable;

//! The main window: the results grid (centre pane "m_panel1"), the translation log (bottom pane "m_panel3") and
//! the current translation map as two check lists (right pane "m_panel4"), with the menus, toolbar and status
//! bar. The window orchestrates; the engine's ReportRun translates and the map store keeps the maps.
//!
//! Its operations live in files by concern: MainFrm.cpp (start, commands, title, panes, help, close),
//! MainFrmBuild.cpp (menus, toolbar, panes), MainFrmRun.cpp (open and translate, log, results grid),
//! MainFrmMapView.cpp (map view, record count, column sizes), MainFrmFind.cpp (find and bookmarks),
//! MainFrmMapCommands.cpp (map commands), MainFrmSettings.cpp (config.ini and recent.ini), MainFrmFiles.cpp
//! (export, dropped files, the choosers' folder) and MainFrmHelp.cpp (the manual, About).
//! The translation options, output choice and column sizes (DesktopSettings) are the window's own public fields:
//! read and written by the settings, put into and read back from the options and column sizes dialogs.
class MainFrm : public wxFrame, public DesktopSettings {
public:
    //! Builds the window (not shown). `appDir` is the program's folder with a trailing separator. When the
    //! per-user folder cannot be prepared, the user is told, the window is built but StartFailed says so; the caller
    //! then destroys it without showing it. A dictionary that cannot be loaded is shown in the "ERROR. " box once
    //! the event loop runs, and every run refuses to translate until it can be loaded.
    MainFrm(const wxString &appDir, wxWindow *parent = nullptr, wxWindowID id = wxID_ANY,
            const wxString &title = "Parvolin", const wxPoint &pos = wxDefaultPosition,
            const wxSize &size = wxSize(1048, 700), long style = wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL);
    ~MainFrm() override;

    //! The start went wrong (the user was told).
    bool StartFailed() const { return startFailed; }
    //! Why the dictionary could not be loaded, as the "ERROR. " box shows it; empty once it is loaded.
    const std::string &DictionaryError() const { return dictionaryError; }

    //! Handles the program's arguments in order: "-debug" turns debug messages on for the paths that follow;
    //! every other argument is translated at once.
    void HandleArguments(const std::vector<std::string> &arguments);

    // Operations of the main window.
    bool ConfirmDiscardMapChanges();
    //! Shows the saved maps under `title`; the chosen name, or empty when none was chosen. Throws what filling
    //! the list throws.
    std::string AskForMapName(const char *title);
    void NewTranslation();
    void RefreshTitle();
    void ShowHelp();
    //! The About box: the program's name and version, and the origins and licences of the dictionary's sources.
    void ShowAbout();
    void ShowError(const wxString &text);
    void TogglePane(const wxString &name);
    void ShowPane(const wxString &name);
    bool IsPaneShown(const wxString &name);
    void OpenUserDirectory(const wxString &appDirectory);

    // Open and translate.
    void OpenEdiFile(const std::string &path);
    void TranslateFile(const std::string &path);
    void RunTranslation(const std::string &path);
    //! Fills the grid from `path` with the current map without writing an output file, for a run whose output
    //! could not be written; tells nothing in the log.
    void ShowTableWithoutOutput(const std::string &path, const std::string &mapName);
    void AppendLog(const std::string &text);
    void ClearResults();
    void UpdateToolStates();
    void AddResultField(int index, const std::string &segmentName, const std::string &columnName);
    void SetResultCell(int columnIndex, int rowIndex, const char *value);
    //! Writes pending log lines and, with `grid` true, shows the records that arrived since the last call.
    void FlushRunOutput(bool grid = true);
    //! Width of the row-label column: `firstColSize`, or fitted to the labels when `autoSizeFirst` is set.
    void ApplyRowLabelWidth();
    //! The sink's stop query.
    bool IsStopRequested() const { return stopRequested; }
    bool IsProcessing() const { return processing; }
    //! The close has completed: the window is destroyed at the next idle time and must not be used further.
    bool IsClosed() const { return closed; }

    //! Every event of the window passes here: whatever a command throws is shown in the "ERROR. " box and the
    //! window goes on, so no command can end the program.
    bool ProcessEvent(wxEvent &event) override;
    //! Shows the failure being handled in the "ERROR. " box. Call only inside a catch block.
    void ShowCurrentFailure();

    // Export, dropped files and the choosers' folder (MainFrmFiles.cpp).
    //! Writes the results grid's fields and records to `path` as a run writes that format; false when it could
    //! not be written (the user was told, and an existing file is as it was).
    bool ExportResultsTo(const std::string &path, nxgui::ExportFormat format);
    //! Writes the interchange the results came from to `path` as JSON (or JSON Lines), by a quiet run of its own;
    //! a failure is shown in a message box. Whether it succeeded.
    bool ExportInterchangeTo(const std::string &path, bool lines);
    //! Where the file choosers start: the folder of the file last opened or exported in this session; else the
    //! folder of the most recent file-history entry (the file last opened before); else the current folder.
    wxString ChooserFolder() const;

    // Map view and results tools.
    void RefreshMapView();
    void FillRecordCountChoice();
    void ClearBookmarks();
    //! A Find or Find And Bookmark is under way: it yields to the event loop, and other searches and runs wait.
    bool IsSearching() const { return searching; }
    //! Seconds a search runs before it yields to the event loop (it then shows its progress and stops on
    //! Escape), and seconds between two yields after that.
    double searchQuietSeconds = 0.3;
    double searchYieldSeconds = 0.05;

    // Settings.
    bool LoadSettings();
    void SaveSettings();
    void LoadRecentFiles();
    void SaveRecentFiles();
    //! Applies the place and size read from config.ini again once the window is shown (a window manager places
    //! a window by its own rules when it first appears).
    void ApplyPlacementAfterShow();
    void OnMoveWhilePlacing(wxMoveEvent &event);
    //! Keeps the window's place and size while it is neither maximised nor minimised (its normal place).
    void TrackNormalPlace();
    void EndPlacement();
    //! Moves every floating pane whose caption would show on no display onto the primary display.
    void KeepFloatingPanesInReach();

    // Widgets and state, for the sink, the tests and the benchmark.
    axStatusBar *StatusBar() const { return statusBar; }
    wxGrid *ResultsGrid() const { return resultsGrid; }
    ResultGridTable *ResultsTable() const { return resultsTable; }
    wxTextCtrl *LogText() const { return logText; }
    wxPropertyGrid *IncludedFieldsGrid() const { return includedFieldsGrid; }
    wxPropertyGrid *FilledEmptyFieldsGrid() const { return filledEmptyFieldsGrid; }
    wxChoice *RecordCountChoice() const { return recordCountChoice; }
    wxTextCtrl *FindText() const { return findText; }
    wxCheckBox *MatchCaseBox() const { return matchCaseBox; }
    wxAuiManager &AuiManager() { return auiManager; }
    wxFileHistory *FileHistory() const { return fileHistory.get(); }
    nxedi::TableMappings *CurrentMap() const { return currentMap.get(); }
    const std::string &CurrentEdiFile() const { return currentEdiFile; }
    const std::string &UserDir() const { return userDir; }
    const std::string &ConfigDbPath() const { return configDbPath; }
    const std::string &EdidDbPath() const { return edidDbPath; }
    const std::string &HelpFilePath() const { return helpFilePath; }
    bool IsDebugMode() const { return debugMode; }

    //! The output format code for a `currOutputFormat` label: "CSV", "CSV Vertical", "XML", "JSON" or "JSON Lines"
    //! (exact); anything
    //! else, the empty text included, gives no output content.
    static nxedi::ReportRun::ReportType FormatCode(const std::string &label);

private:
    // Building (MainFrm.cpp, MainFrmBuild.cpp).
    void BuildMenus();
    void BuildToolbar();
    void BuildPanes();
    void LoadDictionary();
    //! Whether the dictionary is loaded; loads it again first when an earlier load failed without loading a part.
    bool EnsureDictionary();
    //! Binds Export Results, dropped files and the results grid's label tooltips (MainFrmFiles.cpp).
    void BindFileCommands();
    //! Binds Documentation and About (MainFrmHelp.cpp).
    void BindHelpCommands();
    //! Ends a close that had to wait for the run to unwind: settings saved, map deleted, window destroyed.
    void FinishClose();

    // Command handlers (MainFrm.cpp).
    void OnNew(wxCommandEvent &event);
    void OnOpen(wxCommandEvent &event);
    void OnExit(wxCommandEvent &event);
    void OnFileHistory(wxCommandEvent &event);
    void OnToggleLog(wxCommandEvent &event);
    void OnToggleMap(wxCommandEvent &event);
    void OnStop(wxCommandEvent &event);
    void OnClose(wxCloseEvent &event);
    void OnUpdateIdleOnly(wxUpdateUIEvent &event);
    void OnUpdateRename(wxUpdateUIEvent &event);
    void OnUpdateToggleLog(wxUpdateUIEvent &event);
    void OnUpdateToggleMap(wxUpdateUIEvent &event);

    // Export and dropped files (MainFrmFiles.cpp).
    void OnExportResults(wxCommandEvent &event);
    void OnUpdateExportResults(wxUpdateUIEvent &event);
    void OnDropFiles(wxDropFilesEvent &event);

    // Map view and results tools (MainFrmMapView.cpp).
    void OnSetColumnSizes(wxCommandEvent &event);
    void OnRecordCount(wxCommandEvent &event);
    void OnIncludedFieldChanged(wxPropertyGridEvent &event);
    void OnFilledEmptyFieldChanged(wxPropertyGridEvent &event);

    // Find and bookmarks (MainFrmFind.cpp).
    class SearchScope;
    void OnFind(wxCommandEvent &event);
    void OnFindAndBookmark(wxCommandEvent &event);
    void OnClearBookmarks(wxCommandEvent &event);
    //! Makes the hit at (`findRow`, `findCol`) the grid's current and only selected cell, in view.
    void ShowHit();
    //! Tells that the Find text is in no cell.
    void ShowNotFound();

    // Map commands (MainFrmMapCommands.cpp).
    void OnLoadMap(wxCommandEvent &event);
    void OnRenameMap(wxCommandEvent &event);
    void OnDeleteMap(wxCommandEvent &event);
    void OnDeleteAllMaps(wxCommandEvent &event);

    //! Counts the commands on the call stack that use the window (open, translate, arguments), so that a close
    //! asked for inside them completes only when the outermost one has returned.
    class CommandScope {
    public:
        explicit CommandScope(MainFrm &frame);
        ~CommandScope();
        CommandScope(const CommandScope &) = delete;
        CommandScope &operator=(const CommandScope &) = delete;

    private:
        MainFrm &frame;
    };

    // Widgets (owned by the window tree).
    axStatusBar *statusBar = nullptr;
    wxChoice *recordCountChoice = nullptr;
    wxTextCtrl *findText = nullptr;
    wxCheckBox *matchCaseBox = nullptr;
    wxGrid *resultsGrid = nullptr;
    ResultGridTable *resultsTable = nullptr;
    wxNotebook *outputNotebook = nullptr;
    wxTextCtrl *logText = nullptr;
    wxNotebook *mapNotebook = nullptr;
    wxPropertyGrid *includedFieldsGrid = nullptr;
    wxPropertyGrid *filledEmptyFieldsGrid = nullptr;
    wxMenu *fileMenu = nullptr;
    wxAuiManager auiManager;

    // Paths.
    std::string userDir;
    std::string appDir;
    std::string helpFilePath;
    std::string edidDbPath;
    std::string configDbPath;
    std::string currentEdiFile;
    //! The file last translated or exported in this session; its folder is where the file choosers start.
    std::string lastUsedFile;

    // Flags.
    bool processing = false;
    bool stopRequested = false;
    bool debugMode = false;
    bool startFailed = false;
    //! The failure of the dictionary's load, and its lines for the user; null and empty once it is loaded.
    std::exception_ptr dictionaryFailure;
    std::string dictionaryError;
    //! A close arrived while a run or a command was under way; it completes when they have returned.
    bool closePending = false;
    bool closed = false;
    int commandDepth = 0;

    //! The place and size read from config.ini, kept within the displays; none when the file had none.
    std::optional<wxRect> placement;
    //! Ends the answering of a window manager's placement (ApplyPlacementAfterShow).
    wxTimer placementTimer;
    //! The window was closed maximised: it is maximised again once shown.
    bool startMaximized = false;
    //! The window's last place and size while neither maximised nor minimised.
    wxRect normalRect;

    // Results grid and find state.
    int lastRecordIndex = -1;
    bool searching = false;
    int findRow = 0;
    int findCol = -1;
    //! Log lines written during a run, shown at the next yield.
    std::string pendingLog;

    // Engine objects.
    nxedi::ReportRun translationRun;
    //! The switches of the map store below; lives as long as the window, so it outlives every store.
    nxedi::TranslationOptions mapOptions;
    std::unique_ptr<nxedi::TableMappings> currentMap;
    std::unique_ptr<wxFileHistory> fileHistory;

    friend class ediGUIEventSink;

    wxDECLARE_EVENT_TABLE();
};
