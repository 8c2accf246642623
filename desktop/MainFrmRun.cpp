// Opening a file, the translation run with its log and progress, and the results grid.

#include "desktop/CommandIds.h"
#include "desktop/DesktopPaths.h"
#include "desktop/MainFrm.h"
#include "desktop/ResultGridTable.h"
#include "desktop/WxText.h"
#include "desktop/axStatusBar.h"
#include "desktop/ediGUIEventSink.h"
#include "desktop/frmOpenEDIFile.h"
#include "engine/run/FailureText.h"
#include "engine/run/RunMessages.h"
#include "storage/Connection.h"

#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

const char *const kReady = "Ready";
const char *const kStarted = "Started processing please wait...";
const char *const kFinished = "Finished processing";
const char *const kNoMappings = "Failed to load mappings";
const char *const kUnexpected = "unexpected error";
//! The failure of a run whose output file could not be written.
const char *const kUnableToWrite = "Unable to write output file.";
//! Padding beside the widest row label when the row-label column is fitted.
constexpr int kLabelPadding = 12;

//! The first line of a failure's text, for the status bar.
std::string FirstLine(const std::string &text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

} // namespace

nxedi::ReportRun::ReportType MainFrm::FormatCode(const std::string &label) {
    if (label == "CSV")
        return nxedi::ReportRun::FormatCsv;
    if (label == "CSV Vertical")
        return nxedi::ReportRun::FormatCsvVertical;
    if (label == "XML")
        return nxedi::ReportRun::FormatXml;
    if (label == "JSON")
        return nxedi::ReportRun::FormatJson;
    if (label == "JSON Lines")
        return nxedi::ReportRun::FormatJsonLines;
    return nxedi::ReportRun::FormatNone;
}

void MainFrm::OpenEdiFile(const std::string &path) {
    CommandScope scope(*this);
    // 1)
    if (!ConfirmDiscardMapChanges())
        return;
    // 2), 3) The options dialog with the window's settings; it lists the saved maps, so config.db must exist
    // (opening a missing one would create an empty file).
    nxsl::Connection::RequireExisting(configDbPath);
    frmOpenEDIFile dialog(this, configDbPath);
    dialog.ValidateBox()->SetValue(validate);
    dialog.EnvelopeBox()->SetValue(envelopeFields);
    dialog.QualifierBox()->SetValue(qualifierFields);
    dialog.RepeatBox()->SetValue(repeatFields);
    dialog.OutputFactorBox()->SetValue(maxOutputFactor);
    dialog.VerticalViewBox()->SetValue(verticalView);
    if (autoSelectMap)
        dialog.MapList()->SetSelection(0);
    dialog.MapList()->SetStringSelection(nxgui::ToWx(currMapName));
    dialog.FileNameBox()->SetValue(nxgui::ToWx(currOutputFile));
    dialog.FormatList()->SetStringSelection(nxgui::ToWx(currOutputFormat));
    dialog.UpdateFileNameBox();
    // 4)
    if (dialog.ShowModal() != wxID_OK)
        return;
    // 5) The settings read back.
    validate = dialog.ValidateBox()->GetValue();
    envelopeFields = dialog.EnvelopeBox()->GetValue();
    qualifierFields = dialog.QualifierBox()->GetValue();
    repeatFields = dialog.RepeatBox()->GetValue();
    maxOutputFactor = dialog.OutputFactorBox()->GetValue();
    verticalView = dialog.VerticalViewBox()->GetValue();
    const int mapSelection = dialog.MapList()->GetSelection();
    autoSelectMap = mapSelection == 0;
    currMapName = mapSelection > 0 ? nxgui::ToNarrow(dialog.MapList()->GetString(mapSelection)) : std::string();
    currOutputFile = nxgui::ToNarrow(dialog.FileNameBox()->GetValue());
    currOutputFormat = nxgui::ToNarrow(dialog.FormatList()->GetStringSelection());

    // 6), 7) The file given, or one chosen now.
    std::string file = path;
    if (file.empty()) {
        wxFileDialog chooser(this, "Load EDI File...", ChooserFolder(), wxEmptyString, "EDI Files (*.*)|*.*",
                             wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "filedlg");
        if (chooser.ShowModal() != wxID_OK)
            return;
        file = nxgui::ToNarrow(chooser.GetPath());
    }
    NewTranslation();
    TranslateFile(file);
    RefreshMapView();
    RefreshTitle();
}

void MainFrm::TranslateFile(const std::string &path) {
    CommandScope scope(*this);
    RunTranslation(path);
    currentEdiFile = path;
    lastUsedFile = path;
    fileHistory->AddFileToHistory(nxgui::ToWx(path));
    RefreshTitle();
}

void MainFrm::RunTranslation(const std::string &path) {
    // 1) - 4)
    ClearResults();
    ShowPane("m_panel3");
    statusBar->SetRunStatus(kStarted);
    logText->Clear();
    // 5)
    const std::string mapName = autoSelectMap ? std::string() : currMapName;
    std::string failure;
    bool stopped = false;
    // 6), 7)
    processing = true;
    stopRequested = false;
    UpdateToolStates();
    wxSafeYield(this, false);
    try {
        // 8) - 10)
        const nxedi::ReportRun::ReportType format = FormatCode(currOutputFormat);
        ediGUIEventSink sink(*this, debugMode);
        // Without its dictionary a run would translate without names and checks: it is refused, with the reason.
        if (!EnsureDictionary()) {
            AppendLog(dictionaryError);
            std::rethrow_exception(dictionaryFailure);
        }
        // 11), 12) The options record is the window's own, so it outlives every store built on it.
        currentMap.reset();
        mapOptions.SetValidate(validate);
        mapOptions.SetEnvelope(envelopeFields);
        mapOptions.SetQualifiers(qualifierFields);
        mapOptions.SetRepeats(repeatFields);
        mapOptions.SetMaxOutputFactor(maxOutputFactor);
        try {
            currentMap = std::make_unique<nxedi::TableMappings>(configDbPath, mapOptions);
        } catch (...) {
            nxedi::CurrentFailureText("");
            AppendLog(kNoMappings);
            throw;
        }
        // 13)
        // With no output content there is nothing to write: the empty document goes nowhere, so a file name still
        // standing in the options from an earlier choice is neither created nor emptied; the run still fills the
        // grid and saves the map.
        // The JSON formats write the interchange itself, not the table: the grid and the map come from a run
        // without output content, then the JSON is written by a run of its own.
        const bool json = nxedi::ReportRun::WritesInterchange(format);
        const char *outputPath = currOutputFile.c_str();
        if (json || format == nxedi::ReportRun::FormatNone)
            outputPath = nxgui::NullDevicePath();
        translationRun.Run(json ? nxedi::ReportRun::FormatNone : format, path.c_str(), outputPath, *currentMap,
                           edidDbPath, sink, mapName);
        if (json) {
            nxedi::TableMappings unused(configDbPath, mapOptions);
            translationRun.Run(format, path.c_str(), currOutputFile.c_str(), unused, edidDbPath, sink, mapName);
        }
        // 14)
        FlushRunOutput();
        ApplyRowLabelWidth();
        processing = false;
        UpdateToolStates();
        FillRecordCountChoice();
    } catch (...) {
        // The engine has written the failure and "STOP" or "ERROR" to the log; the status bar tells it beside
        // the log, unless the user stopped the run.
        failure = nxedi::CurrentFailureText(kUnexpected);
        stopped = stopRequested;
        if (stopped)
            failure.clear();
        // A run that failed before it found its map leaves no map: the map commands and the map pane have
        // nothing to work on (a rename would store an empty map).
        if (currentMap && currentMap->Identity().empty())
            currentMap.reset();
        // The output file could not be written, after the table was made: it is shown all the same.
        if (!stopped && failure == kUnableToWrite && currentMap && resultsTable->RecordCount() == 0)
            ShowTableWithoutOutput(path, mapName);
    }
    // 15)
    FlushRunOutput();
    processing = false;
    UpdateToolStates();
    // A stopped run is told as such, not as one that finished.
    statusBar->SetRunStatus(stopped ? nxedi::messages::processingStopped : kFinished);
    if (!failure.empty())
        statusBar->ShowRunFailure(wxString(kFinished) + " - " + nxgui::ToWx(FirstLine(failure)));
}

void MainFrm::ShowTableWithoutOutput(const std::string &path, const std::string &mapName) {
    // The same file and map once more, writing nothing and telling nothing: the log keeps the failure the user
    // must see, and the grid gets the table.
    try {
        ediGUIEventSink sink(*this, false);
        sink.SetQuiet(true);
        resultsTable->Reset(verticalView);
        lastRecordIndex = -1;
        translationRun.Run(nxedi::ReportRun::FormatNone, path.c_str(), nxgui::NullDevicePath(), *currentMap, edidDbPath,
                           sink, mapName);
        FlushRunOutput();
        ApplyRowLabelWidth();
        FillRecordCountChoice();
    } catch (...) {
        // The first failure is the one told; the grid stays empty.
        nxedi::CurrentFailureText(kUnexpected);
    }
}

void MainFrm::AppendLog(const std::string &text) {
    // During a run, lines are gathered and shown at the next yield: one text-control update per yield instead of
    // one per line.
    pendingLog += text;
    pendingLog += '\n';
    if (!processing)
        FlushRunOutput();
}

void MainFrm::FlushRunOutput(bool grid) {
    if (!pendingLog.empty()) {
        logText->AppendText(nxgui::ToWx(pendingLog));
        pendingLog.clear();
    }
    if (grid && resultsTable->SyncGrid() && !resultsTable->IsVertical() && autoSizeFirst)
        ApplyRowLabelWidth();
}

void MainFrm::ClearResults() {
    resultsTable->Reset(verticalView);
    // What the general field told of the results (the bookmarks' count) went with them.
    SetStatusText(kReady, 0);
    recordCountChoice->Clear();
    lastRecordIndex = -1;
    findRow = 0;
    findCol = -1;
}

void MainFrm::UpdateToolStates() {
    wxToolBar *toolbar = GetToolBar();
    for (int id : {static_cast<int>(wxID_NEW), static_cast<int>(wxID_OPEN), static_cast<int>(ID_SET_COLUMN_SIZES),
                   static_cast<int>(ID_FIND), static_cast<int>(ID_FIND_AND_BOOKMARK),
                   static_cast<int>(ID_CLEAR_BOOKMARKS), static_cast<int>(ID_LOAD_MAP)})
        toolbar->EnableTool(id, !processing);
    findText->Enable(!processing);
    matchCaseBox->Enable(!processing);
    recordCountChoice->Enable(!processing);
    toolbar->EnableTool(ID_STOP_PROCESSING, processing);
    wxSafeYield(this, false);
}

void MainFrm::AddResultField(int index, const std::string &segmentName, const std::string &columnName) {
    resultsTable->AddField(index, segmentName + "_" + columnName);
    if (!resultsTable->IsVertical())
        resultsGrid->SetColSize(resultsGrid->GetNumberCols() - 1, dataColsSize);
    ApplyRowLabelWidth();
}

void MainFrm::SetResultCell(int columnIndex, int rowIndex, const char *value) {
    if (rowIndex != lastRecordIndex) {
        resultsTable->AppendRecord();
        lastRecordIndex = rowIndex;
    }
    resultsTable->SetCell(columnIndex, value == nullptr ? std::string_view() : std::string_view(value));
}

void MainFrm::ApplyRowLabelWidth() {
    // Every data column, record columns of the vertical view included, takes the default width.
    resultsGrid->SetDefaultColSize(dataColsSize, false);
    if (!autoSizeFirst) {
        resultsGrid->SetRowLabelSize(firstColSize);
        return;
    }
    // Fitted to the widest label: the field labels of the vertical view, or the last record number of the
    // horizontal one (measured directly, so a million rows cost nothing).
    wxClientDC dc(resultsGrid->GetGridRowLabelWindow());
    dc.SetFont(resultsGrid->GetLabelFont());
    int widest = 0;
    if (resultsTable->IsVertical()) {
        for (int field = 0; field < resultsTable->FieldCount(); ++field)
            widest = std::max(widest, dc.GetTextExtent(resultsTable->GetRowLabelValue(field)).GetWidth());
    } else if (resultsGrid->GetNumberRows() > 0) {
        widest = dc.GetTextExtent(resultsTable->GetRowLabelValue(resultsGrid->GetNumberRows() - 1)).GetWidth();
    }
    // At most a third of the grid, so that data columns stay in view beside long field labels; Set Column Sizes
    // gives a wider one.
    const int third = resultsGrid->GetClientSize().GetWidth() / 3;
    const int fitted = widest + kLabelPadding;
    resultsGrid->SetRowLabelSize(third > 0 ? std::min(fitted, third) : fitted);
}
