#include "common/ConfigFile.h"

#include "common/ExceptionCo.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using nxco::ConfigFile;
using nxco::ExceptionCo;

namespace {

//! The message of the ExceptionCo that `action` throws; fails the test when it throws none.
template <typename Action> std::string ThrownMessage(Action action) {
    try {
        action();
    } catch (const ExceptionCo &e) {
        return e.GetString();
    }
    ADD_FAILURE() << "no ExceptionCo thrown";
    return "(nothing thrown)";
}

std::vector<std::string> FolderNames(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A line starting with "#" is a comment kept whole; a line with "=" after its first character is an entry split
// at the first "=", nothing trimmed; every other line is dropped. Lines end at LF or CR LF, and a line of more
// than 2047 characters is cut there and ends the reading. What was kept is written back with CR LF.
TEST(ConfigFileRead, LineRules) {
    const std::string long_value(3000, 'v');
    const std::string longest_value(2047 - 2, 'w');
    struct Case {
        const char *name;
        std::string bytes;
        std::string written;
    };
    const Case cases[] = {
        {"further = belong to the value", "a=b=c", "a=b=c\r\n"},
        {"= first is dropped", "=x\nk=v", "k=v\r\n"},
        {"blanks are part of key and value", " a = b", " a = b\r\n"},
        {"comment, entry, empty line", "# note\r\nk=v\r\n\r\n", "# note\r\nk=v\r\n"},
        {"last line without a line break", "k=v\nm=n", "k=v\r\nm=n\r\n"},
        {"last line with a line break", "k=v\nm=n\n", "k=v\r\nm=n\r\n"},
        {"no = is dropped", "plain\nk=v", "k=v\r\n"},
        {"empty value is kept", "k=", "k=\r\n"},
        {"a comment may hold =", "#k=v", "#k=v\r\n"},
        {"a blank before # makes no comment", " #k", ""},
        {"empty file", "", ""},
        {"longest line read whole", "k=" + longest_value + "\r\nnext=1", "k=" + longest_value + "\r\nnext=1\r\n"},
        {"longer line cut, reading ends", "k=" + long_value + "\nnext=1", "k=" + long_value.substr(0, 2045) + "\r\n"},
    };
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ConfigFile fromFile(temp.Write("config.ini", c.bytes));
        EXPECT_EQ(fromFile.ToText(), c.written);
        ConfigFile fromText;
        fromText.LoadText(c.bytes);
        EXPECT_EQ(fromText.ToText(), c.written);
    }
}

TEST(ConfigFileRead, KeyAndValueAsWritten) {
    ConfigFile file;
    file.LoadText("a=b=c\r\n a = b\r\n# c=d\r\n");
    ASSERT_EQ(file.Entries().size(), 3u);
    EXPECT_EQ(file.GetValue("a"), "b=c");
    EXPECT_EQ(file.GetValue(" a "), " b");
    EXPECT_FALSE(file.HasKey("a "));
    EXPECT_FALSE(file.HasKey("# c")); // comments are never looked up
    EXPECT_EQ(file.Entries()[2].key, "# c=d");
    EXPECT_TRUE(file.Entries()[2].comment);
}

// With a key present twice, lookups and setters use the first entry and RemoveKey removes the last.
TEST(ConfigFileKeys, FirstForLookupsLastForRemove) {
    ConfigFile file;
    file.LoadText("k=first\nK=other\nk=second\n");
    EXPECT_EQ(file.GetValue("k"), "first");
    EXPECT_EQ(file.Value("k"), "first");
    file.SetValue("k", "changed");
    EXPECT_EQ(file.ToText(), "k=changed\r\nK=other\r\nk=second\r\n");
    EXPECT_TRUE(file.RemoveKey("k"));
    EXPECT_EQ(file.ToText(), "k=changed\r\nK=other\r\n");
    EXPECT_TRUE(file.RemoveKey("k"));
    EXPECT_FALSE(file.RemoveKey("k"));
    EXPECT_EQ(file.ToText(), "K=other\r\n");
}

TEST(ConfigFileKeys, SettersAppendNewKeysAtTheEnd) {
    ConfigFile file;
    file.AddComment("settings");
    file.SetValue("s", "text");
    file.SetValue("c", static_cast<const char *>("narrow"));
    file.SetIntValue("i", -42);
    file.SetBoolValue("b", true);
    file.SetBoolValue("f", false);
    file.SetDoubleValue("d", 1.0 / 3);
    file.SetDoubleValue("big", 1234567.0);
    file.AddEntry("s", "second"); // no lookup: a second entry with the key
    EXPECT_EQ(file.ToText(), "# settings\r\ns=text\r\nc=narrow\r\ni=-42\r\nb=true\r\nf=false\r\nd=0.333333\r\n"
                             "big=1.23457e+06\r\ns=second\r\n");
    EXPECT_EQ(file.GetValue("s"), "text");
}

// Absent keys read like empty values in the forms without a default. The forms with a default give it for an
// empty value too, except GetValueOr, which gives it only when the key is absent.
TEST(ConfigFileKeys, TypedReads) {
    ConfigFile file;
    file.LoadText("empty=\nnum=12abc\nneg= -7\nword=abc\ntrue=true\nTrue=True\none=1\nreal=2.5x\n");
    struct Case {
        const char *key;
        int intValue;
        int intOr;
        bool boolValue;
        bool boolOr;
        double doubleValue;
        double doubleOr;
        std::string valueOr;
    };
    const Case cases[] = {
        {"absent", 0, 5, false, true, 0, 0.5, "None"},  {"empty", 0, 5, false, true, 0, 0.5, ""},
        {"num", 12, 12, false, false, 12, 12, "12abc"}, {"neg", -7, -7, false, false, -7, -7, " -7"},
        {"word", 0, 0, false, false, 0, 0, "abc"},      {"true", 0, 0, true, true, 0, 0, "true"},
        {"True", 0, 0, false, false, 0, 0, "True"},     {"one", 1, 1, false, false, 1, 1, "1"},
        {"real", 2, 2, false, false, 2.5, 2.5, "2.5x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(file.GetIntValue(c.key), c.intValue);
        EXPECT_EQ(file.GetIntValueOr(c.key, 5), c.intOr);
        EXPECT_EQ(file.GetBoolValue(c.key), c.boolValue);
        EXPECT_EQ(file.GetBoolValueOr(c.key, true), c.boolOr);
        EXPECT_DOUBLE_EQ(file.GetDoubleValue(c.key), c.doubleValue);
        EXPECT_DOUBLE_EQ(file.GetDoubleValueOr(c.key, 0.5), c.doubleOr);
        EXPECT_EQ(file.GetValueOr(c.key, "None"), c.valueOr);
    }
    EXPECT_EQ(file.GetValue("absent"), "");
    EXPECT_EQ(&file.GetValue("absent"), &file.GetValue("other absent")); // one shared empty text
}

// Reading a missing file fails with "File not found."; a folder is no file either.
TEST(ConfigFileFiles, MissingFile) {
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    for (const std::string &path : {temp / "config.ini", temp.Path(), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ThrownMessage([&] { ConfigFile file(path); }), "File not found.");
    }
}

// Save writes exactly the kept lines with CR LF, replaces the file, and remembers the path for Save().
TEST(ConfigFileFiles, SaveReplacesTheFile) {
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::string path = temp.Write("config.ini", "# kept\nvalidate=true\n\njunk\n");
    ConfigFile file(path);
    EXPECT_EQ(file.Path(), path);
    file.SetValue("validate", "false");
    file.SetIntValue("firstColSize", 250);
    file.Save();
    EXPECT_EQ(TempFolder::Read(path), "# kept\r\nvalidate=false\r\nfirstColSize=250\r\n");
    EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::string>{"config.ini"}); // no temporary file left

    const std::string other = temp / "other.ini";
    file.Save(other);
    EXPECT_EQ(file.Path(), other);
    EXPECT_EQ(ConfigFile(other).ToText(), file.ToText());
}

// A file that cannot be written fails with an empty message and leaves whatever was at the path untouched.
TEST(ConfigFileFiles, FailedSaveLeavesTheOldFile) {
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    ConfigFile file;
    file.SetValue("key", "value");
    EXPECT_EQ(ThrownMessage([&] { file.Save(temp / "missing/config.ini"); }), "");
    EXPECT_EQ(ThrownMessage([&] { ConfigFile().Save(); }), ""); // no path remembered

    std::filesystem::create_directory(temp / "folder");
    EXPECT_EQ(ThrownMessage([&] { file.Save(temp / "folder"); }), "");
    EXPECT_TRUE(std::filesystem::is_directory(temp / "folder"));
    EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::string>{"folder"});
}
