// Settings kept between starts: config.ini (options, output choice, column sizes, window placement, pane layout)
// and recent.ini (the file history).

#include "common/ExceptionCo.h"
#include "desktop/DesktopSettings.h"
#include "desktop/FramePlacer.h"
#include "desktop/MainFrm.h"
#include "desktop/RecentFiles.h"
#include "desktop/WxText.h"

namespace {

const char *const kConfigFile = "/config.ini";
const char *const kRecentFile = "/recent.ini";

} // namespace

bool MainFrm::LoadSettings() {
    // 1) Nothing to read without the per-user folder.
    if (userDir.empty())
        return false;
    StoredSettings stored;
    if (!ReadSettingsFile(userDir + kConfigFile, stored))
        return false;
    // 2)
    static_cast<DesktopSettings &>(*this) = stored.settings;
    // 3) A stored size below the minimum, or a place off every display, is brought back into reach.
    if (stored.hasFrame) {
        const FramePlacement &frame = stored.frame;
        SetSize(PlaceFrame(wxRect(frame.posx, frame.posy, frame.width, frame.height), GetMinSize(), DisplayAreas()));
    }
    // 4)
    if (!stored.auiPerspective.empty())
        auiManager.LoadPerspective(nxgui::ToWx(stored.auiPerspective), true);
    // 5)
    return true;
}

void MainFrm::SaveSettings() {
    if (userDir.empty())
        return;
    // 1) - 3) A new file with the keys in their order; the frame keys only when the window is not minimised.
    StoredSettings stored;
    stored.settings = *this;
    stored.hasFrame = !IsIconized();
    if (stored.hasFrame) {
        const wxRect frame = GetRect();
        stored.frame = {frame.GetX(), frame.GetY(), frame.GetWidth(), frame.GetHeight()};
    }
    stored.auiPerspective = nxgui::ToNarrow(auiManager.SavePerspective());
    try {
        // 4) Written under a temporary name and renamed into place.
        WriteSettingsFile(userDir + kConfigFile, stored);
    } catch (const nxco::ExceptionCo &) {
        // 6) The settings of this session are lost; recent.ini is not written either.
        return;
    }
    // 5)
    SaveRecentFiles();
}

void MainFrm::LoadRecentFiles() {
    if (userDir.empty()) {
        fileHistory->UseMenu(fileMenu);
        return;
    }
    RecentFiles::Load(*fileHistory, fileMenu, nxgui::ToWx(userDir + kRecentFile));
}

void MainFrm::SaveRecentFiles() {
    if (!userDir.empty())
        RecentFiles::Save(*fileHistory, nxgui::ToWx(userDir + kRecentFile));
}
