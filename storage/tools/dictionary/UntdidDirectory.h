#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace nxdict {

//! What the dictionary takes from one UN/EDIFACT batch directory (the text files EDSD, EDCD, EDED and UNCL of a
//! release): segment names, the element at each segment position, the components of each
//! composite, element names and code meanings. Everything is kept in the order of the files; names are UTF-8.
//!
//! The files are read as published: entries separated by a line of box-drawing characters (code page 437; such
//! lines are skipped), the few accented letters of names in Windows-1252, an optional change
//! indicator (+ * # | X -) before a tag, id or code, and names longer than their column continued on the next line.
class UntdidDirectory {
public:
    struct Segment {
        std::string tag;
        std::string name;
        //! Element or composite id of each position, position 1 first.
        std::vector<std::string> elements;
    };
    struct Composite {
        std::string id;
        std::string name;
        //! Simple element id of each component, component 1 first.
        std::vector<std::string> components;
    };
    struct Code {
        std::string code;
        std::string meaning;
    };
    struct CodeList {
        std::string elementId;
        std::vector<Code> codes;
    };

    //! Reads `EDSD.<release>`, `EDCD.<release>`, `EDED.<release>` and `UNCL.<release>` of `folder`. Throws
    //! std::runtime_error naming the file when one is missing or holds no entry of its kind.
    void Read(const std::filesystem::path &folder, const std::string &release);

    const std::vector<Segment> &Segments() const { return segments; }
    const std::vector<Composite> &Composites() const { return composites; }
    const std::vector<CodeList> &CodeLists() const { return codeLists; }
    //! Mixed-case name of a simple element, composite names (upper case) included; empty when unknown.
    std::string ElementName(const std::string &id) const;

    //! The bytes of a Windows-1252 text as UTF-8.
    static std::string Utf8FromWindows1252(const std::string &text);

private:
    void ReadSegments(const std::vector<std::string> &lines);
    void ReadComposites(const std::vector<std::string> &lines);
    void ReadElements(const std::vector<std::string> &lines);
    void ReadCodeLists(const std::vector<std::string> &lines);

    std::vector<Segment> segments;
    std::vector<Composite> composites;
    std::vector<CodeList> codeLists;
    std::map<std::string, std::string, std::less<>> elementNames;
};

} // namespace nxdict
