#pragma once

#include <wx/gdicmn.h>

#include <string>

//! Writes a picture of the screen, or of `area` of it when given, for a person to look at: to `path` as PNG, or on
//! Windows, whose toolkit build writes no PNG, to `path` with ".bmp" in place of its ending. Gives the path written,
//! or an empty text when no picture could be written.
std::string GrabScreen(const std::string &path, const wxRect *area = nullptr);
