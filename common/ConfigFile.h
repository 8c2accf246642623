#pragma once

#include <string>
#include <vector>

namespace nxco {

//! One kept line of a configuration file: an entry (key and value) or a comment (the whole line in `key`).
struct ConfigEntry {
    //! The key, or for a comment the whole line.
    std::string key;
    //! The value; empty for a comment.
    std::string value;
    bool comment = false;
};

//! A simple key/value text file: "key=value" lines and "#" comments, no sections, quoting or escapes.
//!
//! Reading keeps comments and entries in file order and drops every other line (empty, no "=", or "=" first).
//! An entry's key is everything before its first "=", its value everything after; nothing is trimmed. Lines are
//! at most 2047 characters: a longer line is cut to that length, taken by the rules, and ends the reading.
//! Lookups and setters skip comments, compare keys exactly and use the first entry with the key.
class ConfigFile {
public:
    //! Longest line that is read whole.
    static constexpr std::size_t MaxLineLength = 2047;

    //! No entries and no path.
    ConfigFile() = default;
    //! Reads the file at `path` and remembers the path. Throws ExceptionCo("File not found.") when no file can
    //! be opened for reading there, and ExceptionCo with an empty message when opening it fails after all.
    explicit ConfigFile(const std::string &path);
    virtual ~ConfigFile() = default;

    //! Same as GetValue.
    virtual const std::string &Value(const std::string &key) const;
    virtual bool HasKey(const std::string &key) const;
    //! The value, or `defaultValue` only when the key is absent (a present empty value is given as empty).
    virtual std::string GetValueOr(const std::string &key, const std::string &defaultValue) const;
    //! The value, or a shared empty string when the key is absent.
    virtual const std::string &GetValue(const std::string &key) const;
    //! The forms with a default give the default when the value is empty (absent or present empty).
    virtual int GetIntValueOr(const std::string &key, int defaultValue) const;
    //! Leading decimal integer of the value; 0 when there is none.
    virtual int GetIntValue(const std::string &key) const;
    virtual bool GetBoolValueOr(const std::string &key, bool defaultValue) const;
    //! True exactly when the value is "true".
    virtual bool GetBoolValue(const std::string &key) const;
    virtual double GetDoubleValueOr(const std::string &key, double defaultValue) const;
    //! Leading decimal number of the value; 0 when there is none.
    virtual double GetDoubleValue(const std::string &key) const;
    //! Six significant digits.
    virtual void SetDoubleValue(const std::string &key, double value);
    //! "true" or "false".
    virtual void SetBoolValue(const std::string &key, bool value);
    virtual void SetIntValue(const std::string &key, int value);
    virtual void SetValue(const std::string &key, const char *value);
    //! Replaces the value of the first entry with the key, or appends a new entry at the end.
    virtual void SetValue(const std::string &key, const std::string &value);

    //! Writes every kept line, each ended by CR LF, to `path` and remembers the path. The lines go to a
    //! temporary file beside `path` that is renamed over it once complete, so a failure never leaves a
    //! half-written file at `path`. Throws ExceptionCo with an empty message when the file cannot be written.
    void Save(const std::string &path);
    //! Save to the remembered path.
    void Save();

    //! Appends an entry without looking for an existing key.
    void AddEntry(const std::string &key, const std::string &value);
    //! Appends the comment line "# " + text.
    void AddComment(const std::string &text);
    //! Removes the last entry with the key; false when there is none.
    bool RemoveKey(const std::string &key);
    //! The lines as Save writes them.
    std::string ToText() const;
    //! Splits `text` into lines (LF or CR LF) and appends them by the reading rules.
    void LoadText(const std::string &text);

    //! The kept lines in order.
    const std::vector<ConfigEntry> &Entries() const { return entries; }
    //! The path given to the reading constructor or to the last Save.
    const std::string &Path() const { return filePath; }

private:
    //! Applies the line rules to one line (its line end already removed). False when the line was longer
    //! than MaxLineLength: it was cut and taken, and reading ends.
    bool TakeLine(std::string line);
    ConfigEntry *Find(const std::string &key);
    const ConfigEntry *Find(const std::string &key) const;

    std::vector<ConfigEntry> entries;
    std::string filePath;
};

} // namespace nxco
