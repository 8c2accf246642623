/*
 * Fits stored window rectangles to the displays present now, so that a window saved on a display
 * since removed can still be reached. DisplayAreas supplies the list with the primary display
 * first, and the other functions rely on that order by taking the front entry as primary. An empty
 * list means that nothing is known about the displays, and positions are then kept.
 */
#include "desktop/FramePlacer.h"

#include <wx/display.h>

#include <algorithm>

namespace {

// How much of the window's top edge must lie on a display for the user to reach its caption and move it.
constexpr int kVisibleWidth = 100;
constexpr int kVisibleHeight = 30;

bool TopStripVisible(const wxRect &frame, const wxRect &display) {
    const wxRect strip(frame.GetLeft(), frame.GetTop(), frame.GetWidth(), kVisibleHeight);
    const wxRect shown = strip.Intersect(display);
    // A frame narrower than 100 pixels needs only its own width shown. The strip must lie on this
    // display in its full height, so a top edge even one pixel above it fails.
    return shown.GetWidth() >= std::min(kVisibleWidth, frame.GetWidth()) && shown.GetHeight() >= kVisibleHeight;
}

} // namespace

wxRect PlaceFrame(const wxRect &stored, const wxSize &minimum, const std::vector<wxRect> &displays) {
    if (displays.empty())
        return wxRect(stored.GetPosition(), wxSize(std::max(stored.GetWidth(), minimum.GetWidth()),
                                                   std::max(stored.GetHeight(), minimum.GetHeight())));
    const wxRect &primary = displays.front();
    const wxRect *home = &primary;
    for (const wxRect &display : displays) {
        if (display.Contains(stored.GetPosition())) {
            home = &display;
            break;
        }
    }
    // The upper bound is raised to the minimum because std::clamp needs ordered bounds; on a
    // display smaller than the minimum, the minimum wins.
    const int width = std::clamp(stored.GetWidth(), minimum.GetWidth(), std::max(minimum.GetWidth(), home->GetWidth()));
    const int height =
        std::clamp(stored.GetHeight(), minimum.GetHeight(), std::max(minimum.GetHeight(), home->GetHeight()));
    wxRect placed(stored.GetPosition(), wxSize(width, height));

    const bool visible = std::any_of(displays.begin(), displays.end(),
                                     [&](const wxRect &display) { return TopStripVisible(placed, display); });
    // On a single 1920x1080 display, an 800x600 frame at (1850, 100) shows only 70 pixels of its
    // strip, so it moves to (560, 240). The inner max keeps an oversized frame at the primary's
    // top left corner.
    if (!visible) {
        placed.SetPosition(wxPoint(primary.GetLeft() + std::max(0, (primary.GetWidth() - width) / 2),
                                   primary.GetTop() + std::max(0, (primary.GetHeight() - height) / 2)));
    }
    return placed;
}

wxRect PlaceFloatingPane(const wxRect &stored, const std::vector<wxRect> &displays) {
    // A pane without a usable size is placed as if it were 200 by 100, then gets its stored size
    // back, so only its position changes.
    const bool sized = stored.GetWidth() > 0 && stored.GetHeight() > 0;
    const wxRect assumed(stored.GetPosition(), sized ? stored.GetSize() : wxSize(200, 100));
    const wxRect placed = PlaceFrame(assumed, wxSize(1, 1), displays);
    return sized ? placed : wxRect(placed.GetPosition(), stored.GetSize());
}

wxSize FitOnPrimaryDisplay(const wxSize &size, const std::vector<wxRect> &displays) {
    if (displays.empty())
        return size;
    return wxSize(std::min(size.GetWidth(), displays.front().GetWidth()),
                  std::min(size.GetHeight(), displays.front().GetHeight()));
}

std::vector<wxRect> DisplayAreas() {
    std::vector<wxRect> areas;
    const unsigned count = wxDisplay::GetCount();
    for (unsigned i = 0; i < count; ++i) {
        const wxDisplay display(i);
        if (display.IsPrimary())
            areas.insert(areas.begin(), display.GetClientArea());
        else
            areas.push_back(display.GetClientArea());
    }
    return areas;
}
