// Building the main window: menus, toolbar and the three panes.

#include "desktop/CommandIds.h"
#include "desktop/MainFrm.h"
#include "desktop/MapView.h"
#include "desktop/ResultGridTable.h"
#include "desktop/ToolArt.h"

#include <wx/artprov.h>
#include <wx/aui/dockart.h>
#include <wx/bmpbndl.h>
#include <wx/checkbox.h>
#include <wx/iconbndl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "desktop/parvolin.xpm"
#include "desktop/parvolin_2x.xpm"
#include "desktop/setcolumnsizes.xpm"
#include "desktop/setcolumnsizes_2x.xpm"
#include "desktop/stop.xpm"
#include "desktop/stop_2x.xpm"

#include <algorithm>
#include <cmath>

namespace {

//! Pictures of the toolbar's tools; each comes in this size and twice it, for a screen scaled by 200 %.
const wxSize kToolPicture(16, 15);

wxBitmapBundle StockArt(const wxArtID &id) {
    return nxgui::ToolArt(id, kToolPicture);
}

//! One of the program's own pictures, drawn once in the base size and once in twice that size.
wxBitmapBundle OwnArt(const char *const *base, const char *const *twice) {
    return wxBitmapBundle::FromBitmaps(wxBitmap(base), wxBitmap(twice));
}

//! Gives a pane caption's text the contrast it lacks: black or white, whichever stands out from the caption's
//! colours, when the system's text colour differs too little from them in brightness (wine's default colours,
//! for one, draw light grey text on grey).
void EnsureCaptionContrast(wxAuiDockArt &art, int background, int gradient, int text) {
    constexpr double kLeastDifference = 0.4;
    const double shade = (art.GetColour(background).GetLuminance() + art.GetColour(gradient).GetLuminance()) / 2;
    if (std::abs(art.GetColour(text).GetLuminance() - shade) < kLeastDifference)
        art.SetColour(text, shade > 0.5 ? *wxBLACK : *wxWHITE);
}

//! The map pane's tab labels.
const char *const kMapTabs[] = {"Included Fields", "Filled Empty Fields"};
//! What each tab adds to its label's width, with the notebook's and the pane's frames: padding and borders on both
//! sides (about 37 pixels a tab under GTK), and room to spare.
constexpr int kTabPadding = 48;

} // namespace

void MainFrm::BuildMenus() {
    auto *menuBar = new wxMenuBar;
    fileMenu = new wxMenu;
    auto *viewMenu = new wxMenu;
    auto *mapMenu = new wxMenu;
    auto *helpMenu = new wxMenu;
    menuBar->Append(fileMenu, "&File");
    menuBar->Append(viewMenu, "&View");
    menuBar->Append(mapMenu, "&Translation Map");
    menuBar->Append(helpMenu, "&Help");
    SetMenuBar(menuBar);

    fileMenu->Append(wxID_NEW, "&New\tCtrl+N", "New Translation");
    fileMenu->Append(wxID_OPEN, "&Open EDI...\tCtrl+O", "Load EDI file...");
    fileMenu->Append(ID_EXPORT_RESULTS, "&Export Results...", "Export the results grid to a file");
    fileMenu->AppendSeparator();
    fileMenu->Append(wxID_EXIT, "E&xit\tAlt+X", "Close application");

    viewMenu->AppendCheckItem(ID_TOGGLE_LOG, "Toggle Translation &Log\tCtrl+1", "Toggle Translation Log View");
    viewMenu->AppendCheckItem(ID_TOGGLE_MAP, "Toggle Translation &Map\tCtrl+2", "Toggle Translation Map View");
    viewMenu->AppendSeparator();
    viewMenu->Append(ID_SET_COLUMN_SIZES, "Set Column Sizes...", "Set Column Sizes");
    viewMenu->AppendSeparator();
    viewMenu->Append(ID_FIND, "Find\tCtrl+F", "Find");
    viewMenu->Append(ID_FIND_AND_BOOKMARK, "Find And Bookmark\tCtrl+Shift+F", "Find And Bookmark");
    viewMenu->Append(ID_CLEAR_BOOKMARKS, "Clear Bookmarks", "Clear Bookmarks");

    mapMenu->Append(ID_LOAD_MAP, "&Load...\tCtrl+L", "Load Saved Translation Map");
    mapMenu->Append(ID_RENAME_MAP, "Rename...\tCtrl+R", "Rename Translation Map");
    mapMenu->AppendSeparator();
    mapMenu->Append(ID_DELETE_MAP, "&Delete...\tCtrl+D", "Delete Saved Translation Map");
    mapMenu->Append(ID_DELETE_ALL_MAPS, "Delete All...", "Delete All Saved Translation Maps");

    helpMenu->Append(wxID_HELP_CONTENTS, "&Documentation...", "Help documentation");
    helpMenu->Append(wxID_ABOUT, "&About Parvolin...", "The program's version and the dictionary's licences");
}

void MainFrm::BuildToolbar() {
    wxToolBar *toolbar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL, wxID_ANY, "toolbar");
    toolbar->SetToolBitmapSize(kToolPicture);
    toolbar->AddTool(wxID_NEW, "New", StockArt(wxART_NEW), "New Translation");
    toolbar->AddTool(wxID_OPEN, "Load EDI", StockArt(wxART_FILE_OPEN), "Open EDI file...");
    toolbar->AddSeparator();
    toolbar->AddTool(ID_STOP_PROCESSING, "Stop Processing", OwnArt(stop_xpm, stop_2x_xpm), "Stop Processing");
    toolbar->AddSeparator();
    toolbar->AddTool(ID_SET_COLUMN_SIZES, "Set Column Sizes", OwnArt(setcolumnsizes_xpm, setcolumnsizes_2x_xpm),
                     "Set Column Sizes");
    toolbar->AddSeparator();
    toolbar->AddControl(new wxStaticText(toolbar, wxID_ANY, "Adjust Record Count: "));
    recordCountChoice = new wxChoice(toolbar, ID_RECORD_COUNT);
    // Wide enough for a count of eight digits at the toolbar's font.
    const wxSize countSize = recordCountChoice->GetSizeFromTextSize(recordCountChoice->GetTextExtent("00000000").x);
    recordCountChoice->SetInitialSize(wxSize(std::max(90, countSize.x), -1));
    toolbar->AddControl(recordCountChoice);
    toolbar->AddSeparator();
    toolbar->AddControl(new wxStaticText(toolbar, wxID_ANY, "Find: "));
    findText =
        new wxTextCtrl(toolbar, ID_FIND_TEXT, wxEmptyString, wxDefaultPosition, wxSize(180, -1), wxTE_PROCESS_ENTER);
    toolbar->AddControl(findText);
    // Off at each start: Find matches either letter case unless asked.
    matchCaseBox = new wxCheckBox(toolbar, ID_MATCH_CASE, "Match case");
    toolbar->AddControl(matchCaseBox);
    toolbar->AddTool(ID_FIND, "Find", StockArt(wxART_FIND), "Find");
    toolbar->AddTool(ID_FIND_AND_BOOKMARK, "Find And Bookmark", StockArt(wxART_ADD_BOOKMARK), "Find And Bookmark");
    toolbar->AddTool(ID_CLEAR_BOOKMARKS, "Clear Bookmarks", StockArt(wxART_DEL_BOOKMARK), "Clear Bookmarks");
    toolbar->AddSeparator();
    toolbar->AddTool(ID_LOAD_MAP, "Load Translation Map", StockArt(wxART_FOLDER), "Load Translation Map");
    toolbar->Realize();
}

void MainFrm::BuildPanes() {
    // 8) The AUI manager arranges the three panes.
    auiManager.SetManagedWindow(this);
    auiManager.SetFlags(wxAUI_MGR_DEFAULT);
    wxAuiDockArt &art = *auiManager.GetArtProvider();
    EnsureCaptionContrast(art, wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR, wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR,
                          wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR);
    EnsureCaptionContrast(art, wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR,
                          wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR);

    // 9) The results grid over the window's own table.
    resultsGrid = new ResultsGridView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "grid");
    resultsTable = new ResultGridTable;
    resultsTable->Reset(verticalView);
    resultsGrid->SetTable(resultsTable, true, wxGrid::wxGridSelectCells);
    resultsGrid->EnableEditing(false);
    resultsGrid->EnableGridLines(true);
    resultsGrid->EnableDragGridSize(true);
    resultsGrid->SetMargins(0, 0);
    resultsGrid->EnableDragColMove(false);
    resultsGrid->EnableDragColSize(true);
    resultsGrid->SetColLabelSize(20);
    resultsGrid->SetColLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    resultsGrid->SetRowLabelSize(100);
    resultsGrid->EnableDragRowSize(false);
    resultsGrid->SetRowLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    resultsGrid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_TOP);
    // A fitted row-label column is held to a third of the grid's width, so it follows the grid's size.
    resultsGrid->Bind(wxEVT_SIZE, [this](wxSizeEvent &event) {
        event.Skip();
        if (autoSizeFirst && resultsGrid->GetClientSize().GetWidth() > 0)
            ApplyRowLabelWidth();
    });
    // The selected cell, the hit of a Find among them, stands out from the grey bookmarks and the white cells
    // whatever the theme's selection colours are (some draw white on light grey).
    resultsGrid->SetSelectionBackground(ResultGridTable::SelectionColour());
    resultsGrid->SetSelectionForeground(*wxWHITE);

    // 10), 11) The output notebook with the translation log.
    outputNotebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    mapNotebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    logText = new wxTextCtrl(outputNotebook, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP, wxDefaultValidator, "text");
    logText->SetBackgroundColour(wxColour(240, 240, 240));
    outputNotebook->AddPage(logText, "Translation Log", false);

    // 12) The map view: two property grids of check boxes.
    includedFieldsGrid = new wxPropertyGrid(mapNotebook, ID_INCLUDED_FIELDS, wxDefaultPosition, wxDefaultSize,
                                            wxPG_AUTO_SORT, "wxPropertyGrid");
    includedFieldsGrid->SetExtraStyle(wxPG_EX_HELP_AS_TOOLTIPS);
    filledEmptyFieldsGrid = new wxPropertyGrid(mapNotebook, ID_FILLED_EMPTY_FIELDS, wxDefaultPosition, wxDefaultSize,
                                               wxPG_AUTO_SORT, "wxPropertyGrid");
    filledEmptyFieldsGrid->SetExtraStyle(wxPG_EX_HELP_AS_TOOLTIPS);
    includedFieldsGrid->SetSortFunction(MapView::CompareLabels);
    filledEmptyFieldsGrid->SetSortFunction(MapView::CompareLabels);
    mapNotebook->AddPage(includedFieldsGrid, kMapTabs[0]);
    mapNotebook->AddPage(filledEmptyFieldsGrid, kMapTabs[1]);
    // The pane is at least 290 pixels wide, and wide enough for both tabs at the notebook's font.
    int tabsWidth = 0;
    for (const char *label : kMapTabs)
        tabsWidth += mapNotebook->GetTextExtent(label).x + kTabPadding;

    // 13) The three panes.
    auiManager.AddPane(resultsGrid, wxAuiPaneInfo()
                                        .Name("m_panel1")
                                        .Caption("Objects")
                                        .CloseButton(false)
                                        .CenterPane()
                                        .CaptionVisible(false)
                                        .PaneBorder(true)
                                        .Resizable(true));
    auiManager.AddPane(outputNotebook, wxAuiPaneInfo()
                                           .Name("m_panel3")
                                           .Caption("Output")
                                           .CaptionVisible(true)
                                           .CloseButton(true)
                                           .PinButton(true)
                                           .Gripper(true)
                                           .Bottom()
                                           .BestSize(480, 200));
    auiManager.AddPane(mapNotebook, wxAuiPaneInfo()
                                        .Name("m_panel4")
                                        .Caption("Translation Map")
                                        .CaptionVisible(true)
                                        .CloseButton(true)
                                        .PinButton(true)
                                        .Gripper(true)
                                        .Right()
                                        .BestSize(std::max(290, tabsWidth), 500));

    // 14) The frame icon, in its size and twice it.
    wxIconBundle icons;
    icons.AddIcon(wxIcon(parvolin_xpm));
    icons.AddIcon(wxIcon(parvolin_2x_xpm));
    SetIcons(icons);
}
