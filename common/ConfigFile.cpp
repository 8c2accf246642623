/*
 * Keeps a key/value text file as an ordered list of lines in memory. The reading constructor and
 * LoadText both feed lines through TakeLine, which sorts them into entries and comments. Typed
 * getters and setters convert text through SValidate and end in the two Find overloads, so they
 * share one rule for duplicates. ToText rebuilds the text from the list and Save writes it, so
 * lines dropped while reading, such as blank ones, are gone from a saved file.
 */
#include "common/ConfigFile.h"

#include "common/ExceptionCo.h"
#include "common/FileReplace.h"
#include "common/FileUtil.h"
#include "common/SValidate.h"
#include "common/TextFile.h"

namespace nxco {

namespace {

constexpr const char *kFileNotFound = "File not found.";
constexpr const char *kLineEnd = "\r\n";

// Gives GetValue something to return by reference for an absent key; the static object outlives
// the call, where a local string would dangle.
const std::string &EmptyValue() {
    static const std::string empty;
    return empty;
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
    // Recorded before the cut, because the shortened line would pass the length test and reading
    // would go on.
    const bool whole = line.size() <= MaxLineLength;
    if (!whole)
        line.resize(MaxLineLength);
    // Tested before the search for "=", so "#a=b" stays a comment. Only the first character
    // counts: " #a=b" becomes an entry with key " #a".
    if (!line.empty() && line[0] == '#') {
        entries.push_back({std::move(line), {}, true});
    } else {
        const std::size_t equals = line.find('=');
        // Position 0 would mean an empty key, so "=x" is dropped, while "a=b=c" gives key "a" and
        // value "b=c".
        if (equals != std::string::npos && equals > 0)
            entries.push_back({line.substr(0, equals), line.substr(equals + 1), false});
    }
    return whole;
}

// Existing entries stay, and since lookups take the first match, a key already present keeps its
// old value over a loaded duplicate.
void ConfigFile::LoadText(const std::string &text) {
    std::size_t start = 0;
    // With "<=", text ending in a line feed yields one last empty line, which TakeLine drops.
    // Without a final line feed, end becomes the size and start moves past it, ending the loop.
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

// The pointer goes into the vector, so adding or removing entries can invalidate it.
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

// A present value without a number, such as "abc", gives 0 and not the default.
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
    // Null is stored as empty text. The explicit std::string selects the other overload; passing
    // the pointer on would call this one again.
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

// Searches from the back, while lookups search from the front: with k=1 and k=2 stored, k=2 goes
// and GetValue still gives "1".
bool ConfigFile::RemoveKey(const std::string &key) {
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!entry->comment && entry->key == key) {
            // A reverse iterator's base() is one element past the one it refers to, so stepping on
            // first makes base() land on the match.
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

// Readers, and a crash part way, see either the old file or the new one, never a mixture (FileReplace.h).
void ConfigFile::Save(const std::string &path) {
    // Set before writing, so the new path is remembered even when the save throws.
    filePath = path;
    if (path.empty() || !ReplaceFileContents(path, ToText()))
        throw ExceptionCo();
}

void ConfigFile::Save() {
    Save(filePath);
}

} // namespace nxco
