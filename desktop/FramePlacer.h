#pragma once

#include <wx/gdicmn.h>

#include <vector>

//! Where the main window goes when config.ini names a position and size. A hand-edited or stale file must not
//! leave the window unusable: the size is kept between the window's minimum size and the larger of that minimum
//! and the display the window lands on; a window whose title strip would show on no display is centred on
//! the primary display.
//!
//! `displays` are the work areas of the connected displays, the primary one first.
wxRect PlaceFrame(const wxRect &stored, const wxSize &minimum, const std::vector<wxRect> &displays);

//! Where a floating pane of the window goes: as PlaceFrame, without a minimum size. A pane without a stored
//! size (either side 0 or less) keeps it and is placed as if it were 200 x 100 pixels.
wxRect PlaceFloatingPane(const wxRect &stored, const std::vector<wxRect> &displays);

//! `size`, made no larger than the primary display's work area (the first of `displays`), so that the window fits
//! the screen at every scale; as it is without displays.
wxSize FitOnPrimaryDisplay(const wxSize &size, const std::vector<wxRect> &displays);

//! The work areas of the connected displays, the primary one first.
std::vector<wxRect> DisplayAreas();
