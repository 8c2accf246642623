#pragma once

#include <wx/string.h>

#include <functional>
#include <string>

namespace nxgui {

//! Why a document could not be shown.
enum class ViewerFailure {
    FileNotFound, //!< no file at the path, or the opener says so
    NoViewer,     //!< no opener program, or the opener found no program for the file's type
};

//! The message for a document that no program on this desktop shows: on Windows it asks for the PDF reader the
//! shell would start; elsewhere for a PDF viewer.
const char *NoViewerMessage();

//! Opens `path` with the platform's opener without waiting for the viewer. Gives false and sets `failure` when
//! the file or the opener is missing. On Windows the shell (`ShellExecuteA`, the file type's default verb) says at
//! once whether the file was found and whether a program is associated with its type; `onFailure` is never
//! called. Elsewhere the desktop's opener (xdg-open, looked up in PATH) runs on its own and `onFailure` is called
//! later, from the event loop, if it ends with "file not found" (exit code 2) or "no tool for this type" (exit
//! code 3); never after `alive` gives false.
bool OpenDocument(const std::string &path, ViewerFailure &failure, std::function<void(ViewerFailure)> onFailure,
                  std::function<bool()> alive);

} // namespace nxgui
