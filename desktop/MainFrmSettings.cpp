// Settings kept between starts: config.ini (options, output choice, column sizes, window placement, pane layout)
// and recent.ini (the file history).

#include "common/ExceptionCo.h"
#include "desktop/DesktopPaths.h"
#include "desktop/DesktopSettings.h"
#include "desktop/FramePlacer.h"
#include "desktop/MainFrm.h"
#include "desktop/RecentFiles.h"
#include "desktop/WxText.h"

namespace {

const char *const kConfigFile = "config.ini";
const char *const kRecentFile = "recent.ini";
//! How long after the window is shown a window manager's own placement is answered with the stored place.
constexpr int kPlacementMs = 1500;

} // namespace

bool MainFrm::LoadSettings() {
    // 1) Nothing to read without the per-user folder.
    if (userDir.empty())
        return false;
    StoredSettings stored;
    if (!ReadSettingsFile(nxgui::InFolder(userDir, kConfigFile), stored))
        return false;
    // 2)
    static_cast<DesktopSettings &>(*this) = stored.settings;
    // 3) A stored size below the minimum, or a place off every display, is brought back into reach.
    if (stored.hasFrame) {
        const FramePlacement &frame = stored.frame;
        placement = PlaceFrame(wxRect(frame.posx, frame.posy, frame.width, frame.height), GetMinSize(), DisplayAreas());
        SetSize(*placement);
        startMaximized = stored.maximized;
    }
    // 4) The pane layout; a floating pane whose caption would show on no display is brought back onto one.
    if (!stored.auiPerspective.empty()) {
        auiManager.LoadPerspective(nxgui::ToWx(stored.auiPerspective), false);
        KeepFloatingPanesInReach();
        auiManager.Update();
    }
    // 5)
    return true;
}

void MainFrm::KeepFloatingPanesInReach() {
    const std::vector<wxRect> displays = DisplayAreas();
    wxAuiPaneInfoArray &panes = auiManager.GetAllPanes();
    for (std::size_t i = 0; i < panes.GetCount(); ++i) {
        wxAuiPaneInfo &pane = panes[i];
        if (!pane.IsFloating())
            continue;
        const wxRect placed = PlaceFloatingPane(wxRect(pane.floating_pos, pane.floating_size), displays);
        pane.FloatingPosition(placed.GetPosition());
    }
}

void MainFrm::ApplyPlacementAfterShow() {
    // A window manager places a new window by its own rules when it maps it, after the toolkit has asked for the
    // stored place. For a short while after the window is shown, every move that lands elsewhere is answered
    // with the stored place; the first move that lands there, or the end of that while, ends it.
    // Without a stored place the window goes to the centre of the screen, where a window manager may not put it.
    if (!placement)
        placement = GetRect();
    normalRect = *placement;
    SetSize(*placement);
    if (startMaximized) {
        // Maximised over the normal place, which a restore brings back.
        Maximize(true);
        return;
    }
    placementTimer.SetOwner(this);
    Bind(wxEVT_MOVE, &MainFrm::OnMoveWhilePlacing, this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent &) { EndPlacement(); }, placementTimer.GetId());
    placementTimer.StartOnce(kPlacementMs);
}

void MainFrm::TrackNormalPlace() {
    // Once the window manager has told its state: a size or move event may come before the maximised state.
    const auto remember = [this] {
        CallAfter([this] {
            if (!IsMaximized() && !IsIconized() && !IsFullScreen())
                normalRect = GetRect();
        });
    };
    Bind(wxEVT_SIZE, [remember](wxSizeEvent &event) {
        event.Skip();
        remember();
    });
    Bind(wxEVT_MOVE, [remember](wxMoveEvent &event) {
        event.Skip();
        remember();
    });
}

void MainFrm::OnMoveWhilePlacing(wxMoveEvent &event) {
    event.Skip();
    if (!placement || IsIconized() || IsMaximized())
        return;
    if (GetPosition() == placement->GetPosition())
        return EndPlacement();
    CallAfter([this] {
        if (placement)
            SetSize(*placement);
    });
}

void MainFrm::EndPlacement() {
    placementTimer.Stop();
    Unbind(wxEVT_MOVE, &MainFrm::OnMoveWhilePlacing, this);
}

void MainFrm::SaveSettings() {
    if (userDir.empty())
        return;
    // 1) - 3) A new file with the keys in their order; the frame keys only when the window is not minimised.
    StoredSettings stored;
    stored.settings = *this;
    stored.hasFrame = !IsIconized();
    if (stored.hasFrame) {
        // A maximised window keeps the normal place it had before, for its restore at the next start.
        stored.maximized = IsMaximized();
        const wxRect frame = stored.maximized && !normalRect.IsEmpty() ? normalRect : GetRect();
        stored.frame = {frame.GetX(), frame.GetY(), frame.GetWidth(), frame.GetHeight()};
    }
    stored.auiPerspective = nxgui::ToNarrow(auiManager.SavePerspective());
    try {
        // 4) Written under a temporary name and renamed into place.
        WriteSettingsFile(nxgui::InFolder(userDir, kConfigFile), stored);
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
    RecentFiles::Load(*fileHistory, fileMenu, nxgui::ToWx(nxgui::InFolder(userDir, kRecentFile)));
}

void MainFrm::SaveRecentFiles() {
    if (!userDir.empty())
        RecentFiles::Save(*fileHistory, nxgui::ToWx(nxgui::InFolder(userDir, kRecentFile)));
}
