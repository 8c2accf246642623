#pragma once

// What partial files (PartialFiles.h) ask of the system.

#include <string>
#include <utility>
#include <vector>

namespace nxedi {

//! The folder of `path` ("." when it names none) and its last name.
std::pair<std::string, std::string> SplitFolder(const std::string &path);
//! `name` inside `folder`.
std::string InFolder(const std::string &folder, const std::string &name);
//! This computer's name, with every path separator replaced by "_"; "host" when it has none.
std::string ComputerName();
//! The id of this process.
long CurrentProcessId();
//! Whether no process with that id runs on this computer; false when that cannot be told.
bool ProcessIsGone(long pid);
//! The entries of `folder` (not "." and ".."), each as its name and its path; none when it cannot be read.
std::vector<std::pair<std::string, std::string>> FolderEntries(const std::string &folder);
//! Removes the file at path; may be called from a signal handler.
void RemoveFileNow(const char *path);
//! Installs a handler that calls `remove` when the process is interrupted or asked to end (SIGTERM and SIGINT;
//! on Windows Ctrl+C, Ctrl+Break and the console closing), then ends the process as it would have ended. An
//! interruption the process ignores stays ignored.
void RemoveOnInterrupt(void (*remove)());
//! Makes a write past the process's file size limit fail as a write (which the output reports and cleans up)
//! instead of ending the process by a signal. Nothing to do where no such signal exists.
void FailWritesPastFileSizeLimit();

} // namespace nxedi
