/*
 * Assembles one shell command, runs it, and gives the path back only if the command succeeded and
 * the file exists.
 */
#include "ScreenGrab.h"

#include <cstdlib>
#include <filesystem>

// ImageMagick's import reads the X display the tests run on.
std::string GrabScreen(const std::string &path, const wxRect *area) {
    std::string command = "import -window root";
    // A 300 by 200 area at (10, 20) gives "300x200+10+20"; +repage then drops the crop's leftover
    // offset.
    if (area)
        command += " -crop " + std::to_string(area->width) + "x" + std::to_string(area->height) + "+" +
                   std::to_string(area->x) + "+" + std::to_string(area->y) + " +repage";
    command += " '" + path + "'";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(path))
        return "";
    return path;
}
