#pragma once

#include <wx/sizer.h>
#include <wx/window.h>

#include <algorithm>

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

} // namespace nxgui
