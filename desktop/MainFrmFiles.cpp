// Files in and out of the window beyond Open EDI: exporting the results grid, translating files dropped onto the
// window, and the folder the file choosers start in.

#include "desktop/CommandIds.h"
#include "desktop/DatabaseAdvice.h"
#include "desktop/GridLabelTips.h"
#include "desktop/MainFrm.h"
#include "desktop/ResultGridTable.h"
#include "desktop/WxText.h"
#include "engine/sink/EventSink.h"
#include "engine/run/FailureText.h"
#include "engine/run/ProtectedOutput.h"

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace {

const char *const kExportTitle = "Export Results";
//! The filters of the export chooser, in the order of ExportFormat.
const char *const kExportFilters = "CSV files (*.csv)|*.csv|CSV Vertical (*.csv)|*.csv|XML files (*.xml)|*.xml|"
                                   "JSON files (*.json)|*.json|JSON Lines (*.jsonl)|*.jsonl";
//! The filters after those of ExportFormat: the interchange the results came from, as JSON or JSON Lines.
constexpr int kJsonFilter = 3;
constexpr int kJsonLinesFilter = 4;
const char *const kUnableToWrite = "Unable to write output file.";

//! A sink that shows nothing: an export leaves the log as the translation wrote it.
class QuietSink : public nxedi::EventSink {
public:
    QuietSink() : EventSink(false) {}
    void OnMessage(const std::string &) override {}
    void OnDebugMessage(const std::string &) override {}
    void OnProgressStart(int) override {}
    void OnProgress(int) override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
};

nxgui::ExportFormat FormatOfFilter(int filter) {
    switch (filter) {
    case 1:
        return nxgui::ExportFormat::CsvVertical;
    case 2:
        return nxgui::ExportFormat::Xml;
    default:
        return nxgui::ExportFormat::Csv;
    }
}

//! The folder of a file (made absolute: a path named on the command line may be relative), when it still
//! exists; empty otherwise.
wxString ExistingFolderOf(const wxString &file) {
    wxFileName name(file);
    name.MakeAbsolute();
    const wxString folder = name.GetPath();
    return wxDirExists(folder) ? folder : wxString();
}

//! The file chosen in a chooser answered with OK. The toolkit gives the whole path only from a chooser that was
//! shown; one answered without being shown (a scripted answer) still knows its folder and file name.
wxString ChosenPath(const wxFileDialog &chooser) {
    const wxString path = chooser.GetPath();
    if (!path.empty() || chooser.GetFilename().empty())
        return path;
    return wxFileName(chooser.GetDirectory(), chooser.GetFilename()).GetFullPath();
}

} // namespace

void MainFrm::BindFileCommands() {
    Bind(wxEVT_MENU, &MainFrm::OnExportResults, this, ID_EXPORT_RESULTS);
    Bind(wxEVT_UPDATE_UI, &MainFrm::OnUpdateExportResults, this, ID_EXPORT_RESULTS);
    DragAcceptFiles(true);
    Bind(wxEVT_DROP_FILES, &MainFrm::OnDropFiles, this);
    nxgui::AttachLabelTips(*resultsGrid);
}

wxString MainFrm::ChooserFolder() const {
    if (!lastUsedFile.empty()) {
        const wxString folder = ExistingFolderOf(nxgui::ToWx(lastUsedFile));
        if (!folder.empty())
            return folder;
    }
    if (fileHistory->GetCount() > 0) {
        const wxString folder = ExistingFolderOf(fileHistory->GetHistoryFile(0));
        if (!folder.empty())
            return folder;
    }
    return wxGetCwd();
}

bool MainFrm::ExportResultsTo(const std::string &path, nxgui::ExportFormat format) {
    try {
        // As a run does: the interchange and the databases with their companion files are never written over,
        // whatever the chooser's overwrite question was answered.
        nxedi::RefuseProtectedOutput(path, currentEdiFile, configDbPath, edidDbPath);
        wxBusyCursor busy;
        const nxgui::CellStore &store = resultsTable->Store();
        nxgui::ExportResults(store, nxgui::ExportColumns(store, currentMap.get()), format, path);
    } catch (...) {
        ShowError(nxgui::ToWx(nxgui::CurrentFailureLines(kUnableToWrite)));
        return false;
    }
    lastUsedFile = path;
    return true;
}

void MainFrm::OnExportResults(wxCommandEvent &) {
    if (processing || resultsTable->RecordCount() == 0)
        return;
    wxFileDialog chooser(this, kExportTitle, ChooserFolder(), wxEmptyString, kExportFilters,
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    // The layout of the view shown is offered first.
    chooser.SetFilterIndex(resultsTable->IsVertical() ? 1 : 0);
    if (chooser.ShowModal() != wxID_OK)
        return;
    const int filter = chooser.GetFilterIndex();
    if (filter == kJsonFilter || filter == kJsonLinesFilter)
        ExportInterchangeTo(nxgui::ToNarrow(ChosenPath(chooser)), filter == kJsonLinesFilter);
    else
        ExportResultsTo(nxgui::ToNarrow(ChosenPath(chooser)), FormatOfFilter(filter));
}

bool MainFrm::ExportInterchangeTo(const std::string &path, bool lines) {
    try {
        wxBusyCursor busy;
        // A run of its own, quiet: the log and the grid keep the translation they show.
        QuietSink quiet;
        nxedi::TableMappings unused(configDbPath, mapOptions);
        translationRun.Run(lines ? nxedi::ReportRun::FormatJsonLines : nxedi::ReportRun::FormatJson,
                           currentEdiFile.c_str(), path.c_str(), unused, edidDbPath, quiet, std::string());
    } catch (...) {
        ShowError(nxgui::ToWx(nxedi::CurrentFailureLines(kUnableToWrite)));
        return false;
    }
    lastUsedFile = path;
    return true;
}

void MainFrm::OnUpdateExportResults(wxUpdateUIEvent &event) {
    event.Enable(!processing && resultsTable->RecordCount() > 0 && resultsTable->FieldCount() > 0);
}

// Dropped files are translated one after another as if named on the command line. A drop during a run, or while
// the window waits to close, is ignored; unsaved map changes are confirmed once, as Open EDI does.
void MainFrm::OnDropFiles(wxDropFilesEvent &event) {
    if (processing || closePending || closed || event.GetNumberOfFiles() <= 0)
        return;
    CommandScope scope(*this);
    if (!ConfirmDiscardMapChanges())
        return;
    const wxString *files = event.GetFiles();
    for (int i = 0; i < event.GetNumberOfFiles(); ++i) {
        if (closePending)
            break;
        TranslateFile(nxgui::ToNarrow(files[i]));
        RefreshMapView();
    }
}
