// The map commands: load, rename, delete one and delete all saved translation maps.

#include "desktop/MainFrm.h"

void MainFrm::OnLoadMap(wxCommandEvent &) {}

void MainFrm::OnRenameMap(wxCommandEvent &) {}

void MainFrm::OnDeleteMap(wxCommandEvent &) {}

void MainFrm::OnDeleteAllMaps(wxCommandEvent &) {}
