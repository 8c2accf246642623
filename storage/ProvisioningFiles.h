#pragma once

// The file-system steps of provisioning (Provisioning.h), one platform's way each.

#include <filesystem>
#include <string>
#include <system_error>

namespace nxsl {

//! The path as the bytes that the narrow file functions and SQLite take (UTF-8 on Windows).
std::string PathText(const std::filesystem::path &path);
//! Whether anything (a file, a folder, a dangling link) is at path.
bool Occupied(const std::filesystem::path &path);
//! Whether path names a folder (through links).
bool IsFolder(const std::filesystem::path &path);
//! Whether path names a regular file (through links).
bool IsRegularFile(const std::filesystem::path &path);
//! Creates the missing parents of `folder` with the default permissions, then `folder` itself private to the
//! user; a folder that is already there is no failure. On failure gives the error and where it happened.
std::error_code CreatePrivateFolder(const std::filesystem::path &folder, std::filesystem::path &failedAt);
//! Creates a new empty file with a hidden temporary name beside `target` and gives its path.
std::error_code CreateTemporaryBeside(const std::filesystem::path &target, std::filesystem::path &temporary);
//! Lets only the user read and write the file, where the platform has such permissions.
void MakePrivateFile(const std::filesystem::path &path);
//! Lets everyone read the file and only its owner write it, where the platform has such permissions.
void MakeReadableFile(const std::filesystem::path &path);
//! Puts the complete file `temporary` in place as `target` unless something is already there (`existed`).
//! `temporary` may keep its name or lose it; RemoveFile clears it either way.
std::error_code PlaceIfAbsent(const std::filesystem::path &temporary, const std::filesystem::path &target,
                              bool &existed);
//! Lets everyone read the file and only its owner write it, where the platform has such permissions.
void MakeReadableFile(const std::filesystem::path &path);
//! Puts the complete file `temporary` in place of `target`, which may exist, in one step.
std::error_code ReplaceWith(const std::filesystem::path &temporary, const std::filesystem::path &target);
//! Copies `source` over `destination`.
std::error_code CopyFileOver(const std::filesystem::path &source, const std::filesystem::path &destination);
//! Removes a file if it is there.
void RemoveFile(const std::filesystem::path &path);

} // namespace nxsl
