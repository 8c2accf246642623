#include "ScreenGrab.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include <filesystem>

// The screen is copied through the toolkit into a bitmap and saved in the Windows bitmap format.
std::string GrabScreen(const std::string &path, const wxRect *area) {
    wxScreenDC screen;
    const wxRect whole(wxPoint(0, 0), screen.GetSize());
    const wxRect shot = area ? area->Intersect(whole) : whole;
    if (shot.IsEmpty())
        return "";
    wxBitmap picture(shot.width, shot.height, 24);
    {
        wxMemoryDC into(picture);
        if (!into.Blit(0, 0, shot.width, shot.height, &screen, shot.x, shot.y))
            return "";
    }
    const std::string written = std::filesystem::path(path).replace_extension(".bmp").string();
    if (!picture.SaveFile(written, wxBITMAP_TYPE_BMP))
        return "";
    return written;
}
