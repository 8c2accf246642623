/*
 * Makes a uniquely named folder by trying random suffixes until one is new.
 */
#include "support/TempPath.h"

#include <filesystem>
#include <random>
#include <system_error>

std::string MakeTempFolder(const std::string &prefix) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        return {};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // The array's size counts its closing NUL: 37 bytes hold 36 characters, so the last index is
    // 35.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    // A name already taken or a failed creation costs one attempt; after 100 the result is empty.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 8; ++i)
            name += letters[pick(random)];
        const std::filesystem::path folder = base / name;
        // create_directory makes the folder only when nothing is there yet, so two tests never share one.
        if (std::filesystem::create_directory(folder, error))
            return folder.generic_string();
    }
    return {};
}
