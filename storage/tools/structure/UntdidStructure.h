#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nxdict {

//! What the message structures take from one UN/EDIFACT directory release, read from its files as the UN
//! publishes them: the segment directory (EDSD, or TRSD before D.99A) with each position's status, repeats and
//! format and the components of each composite, the message tables (one file per message, EDMD/ or TRMD/) and,
//! for releases whose code lists the dictionary does not read, the code lists (UNCL-1 and UNCL-2 of D.96A).
class UntdidStructure {
public:
    //! A representation such as "an..35" or "n3": type "a", "n" or "an", the shortest and longest length.
    struct Format {
        std::string type;
        int minLength = 0;
        int maxLength = 0;
    };
    struct Component {
        std::string id;
        bool mandatory = false;
        Format format;
    };
    struct Position {
        std::string id; //!< simple element (four digits) or composite (a letter and three digits)
        bool mandatory = false;
        int repeats = 1;
        Format format;                     //!< of a simple element
        std::vector<Component> components; //!< of a composite, component 1 first
    };
    struct Segment {
        std::string tag;
        std::vector<Position> positions; //!< position 1 first
    };
    //! One line of a message's segment table: a segment use or the start of a segment group, in table order;
    //! `depth` is the number of groups the line stands in (a group's own line counts its enclosing groups only).
    struct TableLine {
        int depth = 0;
        int group = 0;   //!< the group's number, 0 for a segment
        std::string tag; //!< the segment's tag, empty for a group
        bool mandatory = false;
        long maxUse = 1;
        std::string position; //!< "0010"
    };
    struct Message {
        std::string type; //!< "ORDERS"
        std::vector<TableLine> table;
    };
    struct CodeList {
        std::string elementId;
        std::vector<std::string> codes;
    };

    //! Parses a representation; false when `text` is none.
    static bool ParseFormat(const std::string &text, Format &format);

    //! Reads a segment directory file. Throws std::runtime_error naming the file when it holds no segment.
    void ReadSegments(const std::filesystem::path &file);
    //! Reads one message file; a file without a segment table is skipped. Throws std::runtime_error naming the
    //! file when a table line cannot be read or its groups do not close.
    void ReadMessage(const std::filesystem::path &file);
    //! Reads a code list file of the layout before D.99A ("* 1225  Message function, coded", codes right-aligned).
    void ReadOldCodeLists(const std::filesystem::path &file);

    const std::vector<Segment> &Segments() const { return segments; }
    const std::vector<Message> &Messages() const { return messages; }
    const std::vector<CodeList> &CodeLists() const { return codeLists; }

private:
    std::vector<Segment> segments;
    std::vector<Message> messages;
    std::vector<CodeList> codeLists;
};

} // namespace nxdict
