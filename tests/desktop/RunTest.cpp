// Translating from the desktop: the options dialog, the run with its log, gauge and status, the results grid in
// both views, output formats, Stop, and closing the window while a run is going.

#include "DesktopTestSupport.h"

#include "desktop/CommandIds.h"
#include "desktop/frmOpenEDIFile.h"

#include <wx/grid.h>
#include <wx/propgrid/propgrid.h>

#include <algorithm>

#include <fstream>

namespace {

const char *const kExample = "x12-850-purchase-order.edi";

//! Labels of the grid's rows (or columns).
std::vector<std::string> RowLabels(wxGrid &grid) {
    std::vector<std::string> labels;
    for (int row = 0; row < grid.GetNumberRows(); ++row)
        labels.push_back(nxgui::ToNarrow(grid.GetRowLabelValue(row)));
    return labels;
}
std::vector<std::string> ColLabels(wxGrid &grid) {
    std::vector<std::string> labels;
    for (int col = 0; col < grid.GetNumberCols(); ++col)
        labels.push_back(nxgui::ToNarrow(grid.GetColLabelValue(col)));
    return labels;
}

} // namespace

// A file named on the command line is translated at once; the grid shows its records in the view chosen: the
// vertical view a column per record numbered from 1 and a row per field, the horizontal view the other way
// round.
TEST(DesktopRun, CommandLineFillsTheGridInBothViews) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    wxGrid &grid = *frame->ResultsGrid();

    frame->verticalView = true;
    frame->HandleArguments({Example(kExample)});
    const std::string log = Log(*frame.Get());
    EXPECT_EQ(log.rfind("Processing started at: ", 0), 0u) << log;
    EXPECT_NE(log.find("Map: [ 850 - NORTHWINDRETAIL ]. Total  segments: [ 20 ]. Total output blocks or lines: [ 3 ].\n"
                       "Writing output...\nCOMPLETE\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(frame->StatusBar()->GetStatusText(axStatusBar::RunStatusField), "Finished processing");
    EXPECT_EQ(frame->StatusBar()->Gauge()->GetValue(), 0);
    EXPECT_EQ(ColLabels(grid), (std::vector<std::string>{"1", "2", "3"}));
    const std::vector<std::string> fields = RowLabels(grid);
    ASSERT_GE(fields.size(), 10u);
    EXPECT_EQ(fields[0], "BEG_Original_Transaction Set Purpose Code11");
    const auto row = [&](const std::string &label) {
        return static_cast<int>(std::find(fields.begin(), fields.end(), label) - fields.begin());
    };
    const int city = row("N4_Ship To Geographic Location_City Name11");
    ASSERT_LT(city, static_cast<int>(fields.size()));
    EXPECT_EQ(grid.GetCellValue(city, 2), "Springfield"); // a header value repeated into every record
    EXPECT_EQ(grid.GetCellValue(row("BEG_Original_Purchase Order Number33"), 0), "4500012345");
    EXPECT_TRUE(frame->IsPaneShown("m_panel3"));
    EXPECT_FALSE(frame->IsProcessing());
    EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(wxID_NEW));
    EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(ID_STOP_PROCESSING));
    EXPECT_EQ(frame->FileHistory()->GetCount(), 1u);
    Screenshot(*frame.Get(), "desktop-vertical-view.png");

    frame->verticalView = false;
    frame->HandleArguments({Example(kExample)});
    EXPECT_EQ(RowLabels(grid), (std::vector<std::string>{"1", "2", "3"}));
    // The saved map lists its fields by segment name, so the second run has the same columns in another order.
    std::vector<std::string> columns = ColLabels(grid);
    const int cityColumn = static_cast<int>(std::find(columns.begin(), columns.end(), fields[city]) - columns.begin());
    std::vector<std::string> sortedFields = fields;
    std::sort(columns.begin(), columns.end());
    std::sort(sortedFields.begin(), sortedFields.end());
    EXPECT_EQ(columns, sortedFields);
    EXPECT_EQ(grid.GetCellValue(2, cityColumn), "Springfield");
    // The record numbers fit in the row-label column.
    EXPECT_GE(grid.GetRowLabelSize(), grid.GetTextExtent("3").GetWidth());
    EXPECT_EQ(grid.GetColSize(0), frame->dataColsSize);
    Screenshot(*frame.Get(), "desktop-horizontal-view.png");
    EXPECT_TRUE(user.Dialogs().empty());
}

// "-debug" shows the run's detail messages for the paths after it only.
TEST(DesktopRun, DebugSwitchAppliesToLaterPaths) {
    const std::string file = Example(kExample);
    for (const auto &[arguments, detailed] : {std::pair{std::vector<std::string>{"-debug", file}, true},
                                              std::pair{std::vector<std::string>{file, "-debug"}, false}}) {
        DesktopHome home;
        ModalScript user;
        Window frame(home);
        frame->HandleArguments(arguments);
        const std::string log = Log(*frame.Get());
        EXPECT_EQ(log.find("Detected looping.") != std::string::npos, detailed) << log;
        EXPECT_NE(log.find("COMPLETE"), std::string::npos);
    }
}

// The output format labels give the engine's format codes; the file is written in the chosen format. With no
// output content nothing is written: a file name still standing in the box from an earlier choice leaves that
// file as it was, or uncreated (its folder missing too); the grid is filled and the map saved either way, also when
// the output file cannot be written.
TEST(DesktopRun, OutputFormats) {
    struct Case {
        const char *format;
        nxedi::ReportRun::ReportType code;
    };
    for (const Case &c :
         {Case{"None", nxedi::ReportRun::FormatNone}, Case{"CSV", nxedi::ReportRun::FormatCsv},
          Case{"CSV Vertical", nxedi::ReportRun::FormatCsvVertical}, Case{"XML", nxedi::ReportRun::FormatXml},
          Case{"JSON", nxedi::ReportRun::FormatJson}, Case{"JSON Lines", nxedi::ReportRun::FormatJsonLines},
          Case{"csv", nxedi::ReportRun::FormatNone}, Case{"", nxedi::ReportRun::FormatNone}})
        EXPECT_EQ(MainFrm::FormatCode(c.format), c.code) << c.format;

    DesktopHome home;
    ModalScript user;
    Window frame(home);
    frame->verticalView = false;

    const std::string csv = home / "out.csv";
    frame->currOutputFormat = "CSV";
    frame->currOutputFile = csv;
    frame->HandleArguments({Example(kExample)});
    const std::string text = TempFolder::Read(csv);
    EXPECT_EQ(text.rfind("\"Original_Transaction_Set_Purpose_Code11\"", 0), 0u) << text;

    frame->currOutputFormat = "None";
    frame->HandleArguments({Example(kExample)});
    EXPECT_EQ(TempFolder::Read(csv), text);
    EXPECT_EQ(frame->ResultsGrid()->GetNumberRows(), 3);
    frame->currOutputFile = home / "missing/out.csv";
    frame->HandleArguments({Example(kExample)});
    EXPECT_NE(Log(*frame.Get()).find("COMPLETE"), std::string::npos) << Log(*frame.Get());
    EXPECT_EQ(frame->StatusBar()->RunFailure(), nullptr);
    EXPECT_EQ(frame->ResultsGrid()->GetNumberRows(), 3);
    EXPECT_FALSE(std::filesystem::exists(home / "missing"));

    // A file that cannot be written is told, in the log and the status bar, and the grid still shows the table.
    frame->currOutputFormat = "CSV";
    frame->HandleArguments({Example(kExample)});
    const std::string failed = Log(*frame.Get());
    EXPECT_TRUE(failed.ends_with("Unable to write output file.\nERROR\n")) << failed;
    EXPECT_EQ(failed.find("COMPLETE"), std::string::npos) << failed;
    ASSERT_NE(frame->StatusBar()->RunFailure(), nullptr);
    EXPECT_NE(frame->StatusBar()->RunFailure()->GetLabel().Find("Unable to write output file."), wxNOT_FOUND);
    EXPECT_EQ(frame->ResultsGrid()->GetNumberRows(), 3);
    EXPECT_GT(frame->RecordCountChoice()->GetCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(home / "missing"));

    frame->currOutputFormat = "None";
    frame->currOutputFile.clear();
    const auto listing = [&] { return Listing(home.Folder()); };
    const std::vector<std::string> before = listing();
    frame->HandleArguments({Example(kExample)});
    EXPECT_EQ(listing(), before);
    EXPECT_NE(Log(*frame.Get()).find("COMPLETE"), std::string::npos) << Log(*frame.Get());
    EXPECT_EQ(frame->ResultsGrid()->GetNumberRows(), 3);
    EXPECT_EQ(home.ConfigInt("SELECT count(*) FROM mapnames"), 1);
    EXPECT_TRUE(user.Dialogs().empty());
}

// Stop ends a long run at the engine's next stop query: nothing saved or written, the tools enabled again, and the
// status says the run was stopped.
TEST(DesktopRun, StopDuringALongFile) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    const std::string file = WriteLongInterchange(home.Folder(), "long.edi", 16);
    frame->currOutputFormat = "CSV";
    frame->currOutputFile = home / "out.csv";

    bool stopEnabled = false, newEnabled = true, findEnabled = true, openMenuEnabled = true, exitEnabled = false;
    DuringPass stop(*frame.Get(), [&] {
        wxToolBar *toolbar = frame->GetToolBar();
        stopEnabled = toolbar->GetToolEnabled(ID_STOP_PROCESSING);
        newEnabled = toolbar->GetToolEnabled(wxID_NEW);
        findEnabled = frame->FindText()->IsEnabled() || frame->RecordCountChoice()->IsEnabled();
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        openMenuEnabled = frame->GetMenuBar()->IsEnabled(wxID_OPEN);
        exitEnabled = frame->GetMenuBar()->IsEnabled(wxID_EXIT) && frame->GetMenuBar()->IsEnabled(wxID_HELP_CONTENTS);
        wxCommandEvent click(wxEVT_TOOL, ID_STOP_PROCESSING);
        frame->ProcessWindowEvent(click);
    });
    frame->HandleArguments({file});
    ASSERT_TRUE(stop.Fired());
    // While the run was going, only Stop among the tools, and the always-available menu commands.
    EXPECT_TRUE(stopEnabled);
    EXPECT_FALSE(newEnabled);
    EXPECT_FALSE(findEnabled);
    EXPECT_FALSE(openMenuEnabled);
    EXPECT_TRUE(exitEnabled);

    const std::string log = Log(*frame.Get());
    EXPECT_TRUE(log.ends_with("\nProcessing stopped.\nSTOP\n")) << log;
    EXPECT_EQ(log.find("Map: ["), std::string::npos);
    // The status tells a stop, not a run that finished.
    EXPECT_EQ(frame->StatusBar()->GetStatusText(axStatusBar::RunStatusField), "Processing stopped.");
    EXPECT_FALSE(frame->IsProcessing());
    EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(wxID_NEW));
    EXPECT_TRUE(frame->FindText()->IsEnabled());
    EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(ID_STOP_PROCESSING));
    EXPECT_FALSE(std::filesystem::exists(home / "out.csv"));
    EXPECT_EQ(home.ConfigInt("SELECT count(*) FROM mapnames"), 0);
    EXPECT_EQ(frame->ResultsGrid()->GetNumberRows() * frame->ResultsGrid()->GetNumberCols(), 0);
}

// Closing while a run is going stops the run; the window goes only once the run has unwound.
TEST(DesktopRun, CloseDuringARun) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    const std::string file = WriteLongInterchange(home.Folder(), "long.edi", 16);
    bool openDuringClose = false;
    DuringPass close(*frame.Get(), [&] {
        frame->Close(false);
        openDuringClose = frame.Alive() && !frame->IsClosed();
    });
    // The run has added fields to the map, so the close asks first.
    user.Then(wxID_OK);
    frame->HandleArguments({file});
    ASSERT_TRUE(close.Fired());
    EXPECT_TRUE(openDuringClose);
    ASSERT_TRUE(frame.Alive());
    EXPECT_TRUE(frame->IsClosed());
    EXPECT_EQ(frame->CurrentMap(), nullptr);
    EXPECT_EQ(user.Messages(), std::vector<wxString>{"Unsaved translation map changes will be lost."});
    Pump();
    EXPECT_FALSE(frame.Alive());
    EXPECT_EQ(home.ConfigInt("SELECT count(*) FROM mapnames"), 0);
}

// The options dialog lists the saved maps in database order after "Auto-match existing map", shows the window's
// settings, and gives back what the user chose, also when the file chooser is then cancelled.
TEST(DesktopRun, OptionsDialog) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    {
        nxsl::Connection config(frame->ConfigDbPath());
        config.Execute("INSERT INTO mapnames(mapid, mapname, identity) VALUES(1, 'Zeta', 'z'), (2, 'Alpha', 'a')");
    }
    frame->currOutputFile = home / "kept.xml";
    frame->currMapName = "Alpha";
    frame->autoSelectMap = false;

    user.Then([&](wxDialog &dialog) {
        auto &options = dynamic_cast<frmOpenEDIFile &>(dialog);
        EXPECT_EQ(dialog.GetTitle(), "Open EDI File");
        wxChoice *maps = options.MapList();
        EXPECT_EQ(maps->GetCount(), 3u);
        EXPECT_EQ(maps->GetString(0), "Auto-match existing map");
        EXPECT_EQ(maps->GetString(1), "Zeta");
        EXPECT_EQ(maps->GetString(2), "Alpha");
        EXPECT_EQ(maps->GetSelection(), 2);
        EXPECT_TRUE(options.ValidateBox()->GetValue());
        EXPECT_FALSE(options.EnvelopeBox()->GetValue());
        EXPECT_FALSE(options.QualifierBox()->GetValue());
        EXPECT_FALSE(options.RepeatBox()->GetValue());
        EXPECT_EQ(options.OutputFactorBox()->GetValue(), 256);
        EXPECT_TRUE(options.VerticalViewBox()->GetValue());
        EXPECT_EQ(options.FormatList()->GetStringSelection(), "None");
        EXPECT_EQ(options.FileNameBox()->GetValue(), nxgui::ToWx(home / "kept.xml"));
        EXPECT_FALSE(options.FileNameBox()->IsEnabled());
        EXPECT_EQ(options.FormatList()->GetCount(), 6u);

        // The user picks XML (the file name box comes alive), another map and other options.
        options.FormatList()->SetSelection(3);
        wxCommandEvent changed(wxEVT_CHOICE, frmOpenEDIFile::ID_OUTPUT_FORMAT);
        changed.SetEventObject(options.FormatList());
        options.FormatList()->ProcessWindowEvent(changed);
        EXPECT_TRUE(options.FileNameBox()->IsEnabled());
        maps->SetSelection(1);
        options.ValidateBox()->SetValue(false);
        options.EnvelopeBox()->SetValue(true);
        options.QualifierBox()->SetValue(true);
        options.RepeatBox()->SetValue(true);
        options.OutputFactorBox()->SetValue(0);
        options.VerticalViewBox()->SetValue(false);
        options.FileNameBox()->SetValue(nxgui::ToWx(home / "out.xml"));
        return wxID_OK;
    });
    user.Then(wxID_CANCEL); // the file chooser
    wxCommandEvent open(wxEVT_MENU, wxID_OPEN);
    frame->ProcessWindowEvent(open);
    ASSERT_EQ(user.Dialogs().size(), 2u);
    EXPECT_EQ(user.Dialogs()[1].message, "Load EDI File...");

    EXPECT_FALSE(frame->validate);
    EXPECT_TRUE(frame->envelopeFields);
    EXPECT_TRUE(frame->qualifierFields);
    EXPECT_TRUE(frame->repeatFields);
    EXPECT_EQ(frame->maxOutputFactor, 0);
    EXPECT_FALSE(frame->verticalView);
    EXPECT_FALSE(frame->autoSelectMap);
    EXPECT_EQ(frame->currMapName, "Zeta");
    EXPECT_EQ(frame->currOutputFormat, "XML");
    EXPECT_EQ(frame->currOutputFile, home / "out.xml");
    EXPECT_TRUE(frame->LogText()->IsEmpty()); // nothing was translated

    // Auto-match chosen: no map name is kept; Cancel in the dialog changes nothing.
    user.Then([&](wxDialog &dialog) {
        dynamic_cast<frmOpenEDIFile &>(dialog).MapList()->SetSelection(0);
        return wxID_OK;
    });
    user.Then(wxID_CANCEL);
    frame->ProcessWindowEvent(open);
    EXPECT_TRUE(frame->autoSelectMap);
    EXPECT_EQ(frame->currMapName, "");
    EXPECT_TRUE(frame->repeatFields); // the dialog showed the setting and gave it back
    user.Then(wxID_CANCEL);
    frame->currOutputFormat = "CSV";
    frame->ProcessWindowEvent(open);
    EXPECT_EQ(frame->currOutputFormat, "CSV");
}

// The repeats setting and the output factor reach the options of each run's map store, also when turned off again. With
// it, a second reference of the order's header gets an occurrence column, which the results show and the map pane lists
// right after its first field; without it, the results have no such column.
TEST(DesktopRun, RepeatsReachTheRun) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    frame->verticalView = false;
    for (bool repeats : {true, false}) {
        frame->repeatFields = repeats;
        frame->maxOutputFactor = repeats ? 1000 : 0;
        frame->HandleArguments({Fixture("x12/batch/po850-repeated-values.edi")});
        ASSERT_NE(frame->CurrentMap(), nullptr);
        EXPECT_EQ(frame->CurrentMap()->IsRepeats(), repeats);
        EXPECT_EQ(frame->CurrentMap()->MaxOutputFactor(), repeats ? 1000 : 0);
        wxGrid &grid = *frame->ResultsGrid();
        std::vector<std::string> occurrences;
        for (int c = 0; c < grid.GetNumberCols(); ++c) {
            const std::string label = nxgui::ToNarrow(grid.GetColLabelValue(c));
            if (label.ends_with(" (2)"))
                occurrences.push_back(label);
        }
        EXPECT_EQ(occurrences.size(), repeats ? 2u : 0u) << Log(*frame.Get());
        if (!repeats)
            continue;
        Screenshot(*frame.Get(), "desktop-repeated-values.png");
        wxPGProperty *category = frame->IncludedFieldsGrid()->GetPropertyByLabel("REF");
        ASSERT_NE(category, nullptr);
        std::vector<std::string> listed;
        for (unsigned i = 0; i < category->GetChildCount(); ++i)
            listed.push_back(nxgui::ToNarrow(category->Item(i)->GetLabel()));
        const auto second =
            std::find_if(listed.begin(), listed.end(), [](const std::string &name) { return name.ends_with(" (2)"); });
        ASSERT_NE(second, listed.end());
        ASSERT_NE(second, listed.begin());
        EXPECT_EQ(*std::prev(second) + " (2)", *second);
    }
}

// A file from the history goes through the options dialog, then is translated with the map chosen there.
TEST(DesktopRun, HistoryEntryWithANamedMap) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    const std::string file = Example(kExample);
    frame->HandleArguments({file});
    ASSERT_EQ(frame->FileHistory()->GetCount(), 1u);

    user.Then([&](wxDialog &dialog) {
        auto &options = dynamic_cast<frmOpenEDIFile &>(dialog);
        EXPECT_EQ(options.MapList()->GetString(1), "850 - NORTHWINDRETAIL");
        options.MapList()->SetSelection(1);
        return wxID_OK;
    });
    wxCommandEvent history(wxEVT_MENU, wxID_FILE1);
    frame->ProcessWindowEvent(history);
    EXPECT_EQ(frame->currMapName, "850 - NORTHWINDRETAIL");
    ASSERT_NE(frame->CurrentMap(), nullptr);
    EXPECT_EQ(frame->CurrentMap()->MapName(), "850 - NORTHWINDRETAIL");
    EXPECT_EQ(frame->CurrentEdiFile(), file);
    EXPECT_NE(Log(*frame.Get()).find("COMPLETE"), std::string::npos);
}

// The status bar tells the run beside the log: the gauge's percentage while it goes, and a failure in the error
// colour over the run status field once it has ended; the next run's start clears it. A stopped run is no failure.
TEST(DesktopRun, StatusBarShowsProgressAndFailure) {
    DesktopHome home;
    ModalScript user;
    Window frame(home);
    axStatusBar &status = *frame->StatusBar();
    status.SetProgressRange(200);
    status.SetProgressValue(50);
    EXPECT_EQ(status.GetStatusText(axStatusBar::PercentField), "25 %");
    status.SetProgressValue(0);
    EXPECT_EQ(status.GetStatusText(axStatusBar::PercentField), "");

    frame->HandleArguments({home.Folder().Write("notes.txt", "nothing to translate here")});
    EXPECT_EQ(status.GetStatusText(axStatusBar::RunStatusField), "Finished processing");
    ASSERT_NE(status.RunFailure(), nullptr) << "a failed run is not shown in the status bar";
    const std::string shown = nxgui::ToNarrow(status.RunFailure()->GetLabel());
    EXPECT_EQ(shown.rfind("Finished processing - Invalid  file.", 0), 0u) << shown;
    EXPECT_EQ(status.RunFailure()->GetForegroundColour(), axStatusBar::ErrorColour());
    EXPECT_TRUE(status.RunFailure()->GetScreenRect().Intersects(status.GetScreenRect()));
    Screenshot(*frame.Get(), "desktop-failed-run.png");

    frame->HandleArguments({Example(kExample)});
    EXPECT_EQ(status.RunFailure(), nullptr);
}
