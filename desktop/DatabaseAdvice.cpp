#include "desktop/DatabaseAdvice.h"

#include "engine/run/FailureText.h"

#include <filesystem>

namespace nxgui {

namespace {

//! SQLite's primary result codes for a file whose content it cannot use: SQLITE_CORRUPT ("database disk image
//! is malformed") and SQLITE_NOTADB ("file is not a database"). The low byte of an extended code is its primary.
constexpr int kCorrupt = 11;
constexpr int kNotADatabase = 26;

//! What the next start puts in place of a database file that has been moved away.
std::string Replacement(const std::string &name) {
    if (name == "config.db")
        return "a new, empty one, without the saved translation maps";
    if (name == "edid.db")
        return "a new one from the program's dictionary";
    return "a new one";
}

} // namespace

std::string FailureLines(const nxsl::ExceptionSl &failure) {
    std::string lines = failure.GetLines();
    const int primary = failure.GetCode() & 0xff;
    if (failure.GetFile().empty() || (primary != kCorrupt && primary != kNotADatabase))
        return lines;
    const std::string name = std::filesystem::path(failure.GetFile()).filename().string();
    lines += "\nRestore " + name + " from a backup, or close the program and move " + failure.GetFile() +
             " away: the next start makes " + Replacement(name) + ".";
    return lines;
}

std::string CurrentFailureLines(const char *unexpected) {
    try {
        throw;
    } catch (const nxsl::ExceptionSl &failure) {
        return FailureLines(failure);
    } catch (...) {
        return nxedi::CurrentFailureLines(unexpected);
    }
}

} // namespace nxgui
