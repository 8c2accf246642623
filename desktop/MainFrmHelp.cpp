// The Help menu: the manual, opened with the platform's viewer, and the About box with the program's version and
// the origins and licences of the dictionary's sources.

#include "desktop/CommandIds.h"
#include "desktop/DialogFit.h"
#include "desktop/HelpViewer.h"
#include "desktop/MainFrm.h"

#include <wx/aboutdlg.h>
#include <wx/generic/aboutdlgg.h>
#include <wx/menu.h>
#include <wx/weakref.h>

namespace {

const char *const kHelpNotFound = "Unable to open help file Parvolin.PDF. File not found.";
const char *const kAboutDescription = "Translates EDI interchanges (ANSI X12, UN/EDIFACT) into tables (CSV, XML).";
//! Where the EDI dictionary comes from; the licences named travel with its sources in the program's "dictionary"
//! folder.
const char *const kDictionaryLicences =
    "The EDI dictionary is converted from these sources, shipped unchanged in the program's dictionary folder "
    "with their licences:\n"
    "- the UN/EDIFACT directory D.01B, Copyright (1993-2001) United Nations, all rights reserved, passed on under "
    "the terms of its licence LICENAGR.TXT;\n"
    "- X12 facts of release 004010 from stupidedi and pyx12 (BSD 3-clause licence) and from OBOE (Apache License "
    "2.0), the licences in x12/licenses.";

} // namespace

void MainFrm::BindHelpCommands() {
    Bind(
        wxEVT_MENU, [this](wxCommandEvent &) { ShowHelp(); }, wxID_HELP_CONTENTS);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent &) { ShowAbout(); }, wxID_ABOUT);
}

void MainFrm::ShowHelp() {
    nxgui::ViewerFailure failure{};
    wxWeakRef<MainFrm> self(this);
    const auto report = [self](nxgui::ViewerFailure why) {
        if (self)
            self->ShowError(why == nxgui::ViewerFailure::FileNotFound ? kHelpNotFound : nxgui::NoViewerMessage());
    };
    if (!nxgui::OpenDocument(helpFilePath, failure, report, [self] { return self && !self->IsClosed(); }))
        report(failure);
}

void MainFrm::ShowAbout() {
    wxAboutDialogInfo info;
    info.SetName("Parvolin");
    info.SetVersion(PARVOLIN_VERSION);
    // The licences in the description, which the box always shows (a licence of its own hides behind a button).
    info.SetDescription(wxString(kAboutDescription) + "\n\n" + kDictionaryLicences);
    // The toolkit's own box on every platform (the same text everywhere), modal over the window.
    wxGenericAboutDialog dialog(info, this);
    dialog.CentreOnParent();
    nxgui::CentreOnParentWhenShown(dialog);
    dialog.ShowModal();
}
