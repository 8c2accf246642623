/*
 * Reads and writes the recent file list through a configuration object that lives for one call
 * only.
 */
#include "desktop/RecentFiles.h"

#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/menu.h>

namespace RecentFiles {

void Load(wxFileHistory &history, wxMenu *fileMenu, const wxString &path) {
    // A null menu is allowed. The menu is attached before Load, so that it receives the entries
    // read.
    if (fileMenu)
        history.UseMenu(fileMenu);
    wxFileConfig config("Parvolin", "Quorvane", path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE, wxConvAuto());
    history.Load(config);
}

void Save(wxFileHistory &history, const wxString &path) {
    wxFileConfig config("Parvolin", "Quorvane", path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE, wxConvAuto());
    history.Save(config);
    config.Flush();
}

} // namespace RecentFiles
