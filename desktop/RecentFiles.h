#pragma once

#include <wx/filehistory.h>
#include <wx/string.h>

class wxMenu;

//! recent.ini: the desktop program's recently opened files, kept by the toolkit's file history in the
//! toolkit's own file configuration format (application "Parvolin", vendor "Quorvane", local file only).

namespace RecentFiles {

//! The file history of the File menu, each entry shown alike: its number, the file's name, then its whole path
//! ("&1 order.edi - /home/me/in/order.edi"), so that files of one name in different folders stay apart and a
//! file is found by its name first.
class History : public wxFileHistory {
public:
    using wxFileHistory::wxFileHistory;
    void AddFileToHistory(const wxString &file) override;
    void RemoveFileFromHistory(size_t i) override;
    void UseMenu(wxMenu *menu) override;
    void Load(const wxConfigBase &config) override;
    void AddFilesToMenu() override;
    void AddFilesToMenu(wxMenu *menu) override;

    //! The menu label of entry `index` (from 0) for the file `path`.
    static wxString EntryLabel(std::size_t index, const wxString &path);

private:
    //! Gives every entry of every menu the history uses its label.
    void Relabel();
};

//! Attaches `history` to `fileMenu`, so that its entries show at the end of that menu, and loads the entries
//! stored in `path`. A missing file gives an empty history.
void Load(wxFileHistory &history, wxMenu *fileMenu, const wxString &path);

//! Writes the entries of `history` to `path` and flushes the file.
void Save(wxFileHistory &history, const wxString &path);

} // namespace RecentFiles
