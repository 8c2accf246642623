#include "common/ConfigFile.h"

#include "common/ExceptionCo.h"
#include "common/FileUtil.h"
#include "common/SValidate.h"
#include "common/TextFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nxco {

namespace {

constexpr const char *kFileNotFound = "File not found.";
constexpr const char *kLineEnd = "\r\n";

const std::string &EmptyValue() {
    static const std::string empty;
    return empty;
}

//! Closes a descriptor and removes the temporary file it was made for, unless released.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string pattern) : path(std::move(pattern)) {
        descriptor = mkstemp(path.data());
        if (descriptor < 0)
            path.clear();
    }
    ~TemporaryFile() {
        if (descriptor >= 0)
            close(descriptor);
        if (!path.empty())
            unlink(path.c_str());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool IsOpen() const { return descriptor >= 0; }
    int Descriptor() const { return descriptor; }
    const std::string &Path() const { return path; }

    //! Closes the descriptor; false when the close reports a failed write.
    bool Close() {
        const int result = close(descriptor);
        descriptor = -1;
        return result == 0;
    }
    //! The file now lives under another name: nothing to remove.
    void Release() { path.clear(); }

private:
    std::string path;
    int descriptor = -1;
};

bool WriteAll(int descriptor, const std::string &bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        written += static_cast<std::size_t>(result);
    }
    return true;
}

} // namespace

ConfigFile::ConfigFile(const std::string &path) : filePath(path) {
    if (!FileUtil::FileExists(path))
        throw ExceptionCo(kFileNotFound);
    TextFile file;
    file.OpenRead(path);
    std::string line;
    while (file.ReadLine(line))
        if (!TakeLine(std::move(line)))
            break;
}

bool ConfigFile::TakeLine(std::string line) {
    const bool whole = line.size() <= MaxLineLength;
    if (!whole)
        line.resize(MaxLineLength);
    if (!line.empty() && line[0] == '#') {
        entries.push_back({std::move(line), {}, true});
    } else {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && equals > 0)
            entries.push_back({line.substr(0, equals), line.substr(equals + 1), false});
    }
    return whole;
}

void ConfigFile::LoadText(const std::string &text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!TakeLine(std::move(line)))
            return;
        start = end + 1;
    }
}

ConfigEntry *ConfigFile::Find(const std::string &key) {
    for (ConfigEntry &entry : entries)
        if (!entry.comment && entry.key == key)
            return &entry;
    return nullptr;
}

const ConfigEntry *ConfigFile::Find(const std::string &key) const {
    for (const ConfigEntry &entry : entries)
        if (!entry.comment && entry.key == key)
            return &entry;
    return nullptr;
}

const std::string &ConfigFile::Value(const std::string &key) const {
    return GetValue(key);
}

bool ConfigFile::HasKey(const std::string &key) const {
    return Find(key) != nullptr;
}

std::string ConfigFile::GetValueOr(const std::string &key, const std::string &defaultValue) const {
    const ConfigEntry *entry = Find(key);
    return entry ? entry->value : defaultValue;
}

const std::string &ConfigFile::GetValue(const std::string &key) const {
    const ConfigEntry *entry = Find(key);
    return entry ? entry->value : EmptyValue();
}

int ConfigFile::GetIntValueOr(const std::string &key, int defaultValue) const {
    const std::string &value = GetValue(key);
    return value.empty() ? defaultValue : SValidate::TextToInt(value);
}

int ConfigFile::GetIntValue(const std::string &key) const {
    return SValidate::TextToInt(GetValue(key));
}

bool ConfigFile::GetBoolValueOr(const std::string &key, bool defaultValue) const {
    const std::string &value = GetValue(key);
    return value.empty() ? defaultValue : SValidate::TextToBool(value);
}

bool ConfigFile::GetBoolValue(const std::string &key) const {
    return SValidate::TextToBool(GetValue(key));
}

double ConfigFile::GetDoubleValueOr(const std::string &key, double defaultValue) const {
    const std::string &value = GetValue(key);
    return value.empty() ? defaultValue : SValidate::TextToDouble(value);
}

double ConfigFile::GetDoubleValue(const std::string &key) const {
    return SValidate::TextToDouble(GetValue(key));
}

void ConfigFile::SetDoubleValue(const std::string &key, double value) {
    SetValue(key, SValidate::DoubleToText(value));
}

void ConfigFile::SetBoolValue(const std::string &key, bool value) {
    SetValue(key, SValidate::BoolToText(value));
}

void ConfigFile::SetIntValue(const std::string &key, int value) {
    SetValue(key, SValidate::IntToText(value));
}

void ConfigFile::SetValue(const std::string &key, const char *value) {
    SetValue(key, std::string(value ? value : ""));
}

void ConfigFile::SetValue(const std::string &key, const std::string &value) {
    if (ConfigEntry *entry = Find(key))
        entry->value = value;
    else
        AddEntry(key, value);
}

void ConfigFile::AddEntry(const std::string &key, const std::string &value) {
    entries.push_back({key, value, false});
}

void ConfigFile::AddComment(const std::string &text) {
    entries.push_back({"# " + text, {}, true});
}

bool ConfigFile::RemoveKey(const std::string &key) {
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!entry->comment && entry->key == key) {
            entries.erase(std::next(entry).base());
            return true;
        }
    }
    return false;
}

std::string ConfigFile::ToText() const {
    std::string text;
    for (const ConfigEntry &entry : entries) {
        text += entry.key;
        if (!entry.comment) {
            text += '=';
            text += entry.value;
        }
        text += kLineEnd;
    }
    return text;
}

// The settings are written to a temporary file in the same folder, flushed to disk and renamed over the old
// file: readers, and a crash part way, see either the old file or the new one, never a mixture. The new file
// keeps the permissions of the file it replaces.
void ConfigFile::Save(const std::string &path) {
    filePath = path;
    if (path.empty())
        throw ExceptionCo();
    TemporaryFile temporary(path + ".XXXXXX");
    if (!temporary.IsOpen())
        throw ExceptionCo();
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        fchmod(temporary.Descriptor(), existing.st_mode & 07777);
    if (!WriteAll(temporary.Descriptor(), ToText()) || fsync(temporary.Descriptor()) != 0 || !temporary.Close())
        throw ExceptionCo();
    if (std::rename(temporary.Path().c_str(), path.c_str()) != 0)
        throw ExceptionCo();
    temporary.Release();
}

void ConfigFile::Save() {
    Save(filePath);
}

} // namespace nxco
