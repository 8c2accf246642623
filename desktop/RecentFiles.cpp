/*
 * Rewrites the menu labels of the toolkit's file history after each overridden call that can
 * change them, and moves the list between the history and a local configuration file. The
 * overrides let the base class act first, since it writes labels in its own form, then Relabel
 * replaces them.
 */
#include "desktop/RecentFiles.h"

#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/menu.h>

namespace RecentFiles {

// Entry 0 for "/in/a&b.edi" becomes "&1 a&&b.edi - /in/a&&b.edi"; only the "&" before the number
// stays a key mark.
wxString History::EntryLabel(std::size_t index, const wxString &path) {
    wxString name = wxFileName(path).GetFullName();
    wxString whole = path;
    // A "&" in a menu label marks the next letter as its key: written twice, it shows itself.
    name.Replace("&", "&&");
    whole.Replace("&", "&&");
    return wxString::Format("&%zu %s - %s", index + 1, name, whole);
}

void History::Relabel() {
    for (auto node = GetMenus().GetFirst(); node; node = node->GetNext()) {
        auto *menu = static_cast<wxMenu *>(node->GetData());
        for (std::size_t i = 0; i < GetCount(); ++i) {
            const int id = GetBaseId() + static_cast<int>(i);
            // An attached menu need not hold the entries yet: UseMenu attaches it without adding
            // them.
            if (menu->FindItem(id))
                menu->SetLabel(id, EntryLabel(i, GetHistoryFile(i)));
        }
    }
}

void History::AddFileToHistory(const wxString &file) {
    wxFileHistory::AddFileToHistory(file);
    Relabel();
}

void History::RemoveFileFromHistory(size_t i) {
    wxFileHistory::RemoveFileFromHistory(i);
    Relabel();
}

void History::UseMenu(wxMenu *menu) {
    wxFileHistory::UseMenu(menu);
    Relabel();
}

void History::Load(const wxConfigBase &config) {
    wxFileHistory::Load(config);
    Relabel();
}

void History::AddFilesToMenu() {
    wxFileHistory::AddFilesToMenu();
    Relabel();
}

void History::AddFilesToMenu(wxMenu *menu) {
    wxFileHistory::AddFilesToMenu(menu);
    Relabel();
}

void Load(wxFileHistory &history, wxMenu *fileMenu, const wxString &path) {
    // Attached before loading, because the base Load adds the entries it reads to the menus
    // already attached.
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
