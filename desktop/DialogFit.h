#pragma once

#include <wx/sizer.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace nxgui {

//! Sizes a dialog that has its sizer: its fitted size becomes its smallest, and it takes `given` or, where its
//! content needs more (a larger font, a long name in a list), the fitted size. Then centres it on its parent: not
//! every window manager does that for a dialog of its own accord.
inline void FitAtLeast(wxWindow &dialog, const wxSize &given) {
    dialog.GetSizer()->SetSizeHints(&dialog);
    const wxSize fitted = dialog.GetSize();
    dialog.SetSize(wxSize(std::max(given.x, fitted.x), std::max(given.y, fitted.y)));
    if (dialog.GetParent())
        dialog.CentreOnParent();
}

//! Keeps `dialog` centred on its parent as it appears: a window manager may place a new window by its own rules
//! once it is mapped, after the toolkit asked for the centre. For a short while after each showing, a move that
//! lands away from the centre is answered with the centre.
inline void CentreOnParentWhenShown(wxWindow &dialog) {
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kAnswering{1500};
    static constexpr int kTolerance = 8;
    auto until = std::make_shared<Clock::time_point>();
    const auto recentre = [&dialog] {
        const wxWindow *parent = dialog.GetParent();
        if (!parent || !dialog.IsShown())
            return;
        const wxPoint centre = dialog.GetScreenRect().GetPosition() + dialog.GetSize() / 2;
        const wxPoint wanted = parent->GetScreenRect().GetPosition() + parent->GetSize() / 2;
        if (std::abs(centre.x - wanted.x) > kTolerance || std::abs(centre.y - wanted.y) > kTolerance)
            dialog.CentreOnParent();
    };
    dialog.Bind(wxEVT_SHOW, [&dialog, until, recentre](wxShowEvent &event) {
        event.Skip();
        if (!event.IsShown())
            return;
        *until = Clock::now() + kAnswering;
        dialog.CallAfter(recentre);
    });
    dialog.Bind(wxEVT_MOVE, [&dialog, until, recentre](wxMoveEvent &event) {
        event.Skip();
        if (Clock::now() < *until)
            dialog.CallAfter(recentre);
    });
}

} // namespace nxgui
