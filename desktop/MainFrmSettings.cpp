// Settings kept between starts: config.ini (options, output choice, column sizes, window placement, pane layout)
// and recent.ini (the file history).

#include "desktop/MainFrm.h"

bool MainFrm::LoadSettings() {
    return false;
}

void MainFrm::SaveSettings() {}

void MainFrm::LoadRecentFiles() {
    fileHistory->UseMenu(fileMenu);
}

void MainFrm::SaveRecentFiles() {}
