/*
 * Redirects the current user's AppData folder through its registry value under User Shell Folders.
 * The constructor makes the new folder, saves the present value and then points the value at the
 * new folder; the destructor puts the saved state back. Environment writes the registry too, so
 * the setting in force is that of the latest call.
 */
#include "support/UserDataFolder.h"

#include <windows.h>

#include <filesystem>
#include <optional>

namespace {

constexpr const char *kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr const char *kAppData = "AppData";

//! An open registry key, closed at the end of its scope.
class Key {
public:
    Key() {
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            key = nullptr;
    }
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    ~Key() {
        if (key)
            RegCloseKey(key);
    }
    HKEY Get() const { return key; }

private:
    HKEY key = nullptr;
};

//! A registry value as read: its type and bytes.
struct Value {
    DWORD type = REG_SZ;
    std::string bytes;
};

std::optional<Value> Read(const Key &key) {
    DWORD size = 0;
    Value value;
    // The first query, without a buffer, gives only the size; the second fills the bytes.
    if (!key.Get() || RegQueryValueExA(key.Get(), kAppData, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.bytes.resize(size);
    if (RegQueryValueExA(key.Get(), kAppData, nullptr, &value.type, reinterpret_cast<BYTE *>(value.bytes.data()),
                         &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.bytes.resize(size);
    return value;
}

// Type and bytes go back exactly as read, so an expandable string stays expandable.
void Write(const Key &key, const Value &value) {
    if (key.Get())
        RegSetValueExA(key.Get(), kAppData, 0, value.type, reinterpret_cast<const BYTE *>(value.bytes.data()),
                       static_cast<DWORD>(value.bytes.size()));
}

//! Points the current user's application-data folder at `folder`.
void PointAt(const std::string &folder) {
    std::string text = std::filesystem::path(folder).make_preferred().string();
    // The stored size of a registry string includes its closing NUL, which bytes.size() therefore
    // has to count.
    text += '\0';
    Write(Key(), Value{REG_SZ, text});
}

} // namespace

struct UserDataFolder::Saved {
    std::optional<Value> value;
};

UserDataFolder::UserDataFolder(const std::string &home) : home(home), saved(std::make_unique<Saved>()) {
    std::error_code ignored;
    std::filesystem::create_directories(home + "/data", ignored);
    // The value must be read before PointAt overwrites it, or the destructor would restore the
    // test's folder.
    saved->value = Read(Key());
    PointAt(home + "/data");
}

UserDataFolder::~UserDataFolder() {
    const Key key;
    // Without a saved value there was none to read at the start, so the one written since is
    // deleted.
    if (saved->value)
        Write(key, *saved->value);
    else if (key.Get())
        RegDeleteValueA(key.Get(), kAppData);
}

std::vector<std::string> UserDataFolder::Environment(bool present) const {
    // The shell gives a folder only when it exists: a missing one leaves the program without a data folder.
    const std::string folder = home + (present ? "/data" : "/no-data-folder");
    // This changes the user's setting although the method is const: start the program before
    // calling again with another `present`.
    PointAt(folder);
    return {"APPDATA=" + std::filesystem::path(folder).make_preferred().string()};
}
