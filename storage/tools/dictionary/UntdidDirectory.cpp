#include "storage/tools/dictionary/UntdidDirectory.h"

#include "storage/tools/dictionary/SourceFile.h"

#include <cctype>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace nxdict {

namespace {

namespace fs = std::filesystem;

//! Unicode code points of the Windows-1252 bytes 0x80 to 0x9F; 0xA0 to 0xFF are those of Latin-1. Unused bytes
//! give U+FFFD.
constexpr char16_t Windows1252Controls[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                              0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

//! The lines of a file without their line ends.
std::vector<std::string> ReadLines(const fs::path &path) {
    std::ifstream in = OpenSource(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

void RequireEntries(bool any, const fs::path &path) {
    if (!any) {
        std::string message = "no entries in ";
        message += nxsl::PathText(path);
        throw std::runtime_error(message);
    }
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool IsIndicator(char c) {
    return c == ' ' || c == '+' || c == '*' || c == '#' || c == '|' || c == 'X' || c == '-';
}

//! Whether the first `width` characters of `line` are blanks or change indicators.
bool IndicatorColumn(std::string_view line, std::size_t width) {
    if (line.size() <= width)
        return false;
    for (std::size_t i = 0; i < width; ++i) {
        if (!IsIndicator(line[i]))
            return false;
    }
    return true;
}

std::size_t LeadingBlanks(std::string_view line) {
    const auto first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? line.size() : first;
}

bool AllDigits(std::string_view text) {
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return !text.empty();
}

//! An element or composite id: four digits, or an upper-case letter and three digits.
bool IsElementId(std::string_view text) {
    return text.size() == 4 && (std::isupper(static_cast<unsigned char>(text[0])) || std::isdigit(text[0])) &&
           AllDigits(text.substr(1));
}

//! A position line of a segment or composite ("010    3035 NAME ..." or "020 X  C110 ..."): its 1-based
//! position and id, or position 0 when the line is not one.
int PositionLine(std::string_view line, std::string &id) {
    if (line.size() < 11 || !AllDigits(line.substr(0, 3)))
        return 0;
    std::size_t at = 3;
    while (at < line.size() && IsIndicator(line[at]))
        ++at;
    if (at + 4 > line.size() || !IsElementId(line.substr(at, 4)) || (at + 4 < line.size() && line[at + 4] != ' '))
        return 0;
    id = std::string(line.substr(at, 4));
    return std::stoi(std::string(line.substr(0, 3))) / 10;
}

//! An entry header with an id column after `width` indicator columns ("       NAD  NAME AND ADDRESS",
//! "*    3035  Party function code qualifier  [C]"): the id and the name, usage marker removed.
bool HeaderLine(std::string_view line, std::size_t width, std::size_t idLength, std::string &id, std::string &name) {
    if (!IndicatorColumn(line, width) || line.size() < width + idLength + 2 || line[width + idLength] != ' ')
        return false;
    const std::string_view candidate = line.substr(width, idLength);
    for (char c : candidate) {
        if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    std::string_view rest = line.substr(width + idLength);
    if (rest.size() >= 3 && rest.substr(rest.size() - 3, 1) == "[" && rest.back() == ']')
        rest.remove_suffix(3);
    id = std::string(candidate);
    name = Trim(rest);
    return !name.empty();
}

} // namespace

std::string UntdidDirectory::Utf8FromWindows1252(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const char16_t point = c < 0xA0 ? Windows1252Controls[c - 0x80] : c;
        if (point < 0x800) {
            out += static_cast<char>(0xC0 | (point >> 6));
        } else {
            out += static_cast<char>(0xE0 | (point >> 12));
            out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
    return out;
}

void UntdidDirectory::Read(const fs::path &folder, const std::string &release) {
    const auto file = [&](const char *kind) { return folder / (std::string(kind) + "." + release); };
    ReadSegments(ReadLines(file("EDSD")));
    RequireEntries(!segments.empty(), file("EDSD"));
    ReadComposites(ReadLines(file("EDCD")));
    RequireEntries(!composites.empty(), file("EDCD"));
    ReadElements(ReadLines(file("EDED")));
    RequireEntries(!elementNames.empty(), file("EDED"));
    ReadCodeLists(ReadLines(file("UNCL")));
    RequireEntries(!codeLists.empty(), file("UNCL"));
}

std::string UntdidDirectory::ElementName(const std::string &id) const {
    const auto found = elementNames.find(id);
    return found == elementNames.end() ? std::string() : found->second;
}

// Segment directory: "       NAD  NAME AND ADDRESS", then "010    3035 PARTY FUNCTION ..." per position. The
// components listed under a composite position repeat the composite directory and are skipped.
void UntdidDirectory::ReadSegments(const std::vector<std::string> &lines) {
    for (const std::string &raw : lines) {
        const std::string line = Utf8FromWindows1252(raw);
        std::string id, name;
        if (PositionLine(line, id) > 0 && !segments.empty()) {
            segments.back().elements.push_back(id);
        } else if (HeaderLine(line, 7, 3, id, name) && line[11] == ' ' && line.size() > 12 && line[12] != ' ') {
            segments.push_back(Segment{id, name, {}});
        }
    }
}

// Composite directory: "       C002 DOCUMENT/MESSAGE NAME", then "010    1001  Document name code ..." per
// component.
void UntdidDirectory::ReadComposites(const std::vector<std::string> &lines) {
    for (const std::string &raw : lines) {
        const std::string line = Utf8FromWindows1252(raw);
        std::string id, name;
        if (PositionLine(line, id) > 0 && !composites.empty()) {
            composites.back().components.push_back(id);
        } else if (HeaderLine(line, 7, 4, id, name) && IsElementId(id) && !std::isdigit(id[0])) {
            elementNames.emplace(id, name);
            composites.push_back(Composite{id, name, {}});
        }
    }
}

// Element directory: "     1001  Document name code    [C]".
void UntdidDirectory::ReadElements(const std::vector<std::string> &lines) {
    for (const std::string &raw : lines) {
        const std::string line = Utf8FromWindows1252(raw);
        std::string id, name;
        if (line.size() > 3 && line.back() == ']' && HeaderLine(line, 5, 4, id, name) && AllDigits(id))
            elementNames.emplace(id, name);
    }
}

// Code lists: the element header as in the element directory, then after its "Desc:" and "Repr:" one entry per
// code: the code at column 6, its name after it (continued at column 12 when long) and a description indented
// further, which is not kept.
void UntdidDirectory::ReadCodeLists(const std::vector<std::string> &lines) {
    CodeList *list = nullptr;
    bool continuing = false; // the previous line was a code's name or its continuation
    for (const std::string &raw : lines) {
        const std::string line = Utf8FromWindows1252(raw);
        std::string id, name;
        if (line.size() > 3 && line.back() == ']' && HeaderLine(line, 5, 4, id, name) && AllDigits(id)) {
            list = &codeLists.emplace_back(CodeList{id, {}});
            continuing = false;
            continue;
        }
        if (list == nullptr || line.empty()) {
            continuing = false;
            continue;
        }
        const std::size_t indent = LeadingBlanks(line);
        if (IndicatorColumn(line, 5) && line[5] != ' ') {
            const std::string_view text = std::string_view(line).substr(5);
            if (text.starts_with("Desc:") || text.starts_with("Repr:") || text.starts_with("Note:")) {
                continuing = false;
                continue;
            }
            const auto end = text.find(' ');
            if (end == std::string_view::npos) {
                continuing = false;
                continue;
            }
            list->codes.push_back(Code{std::string(text.substr(0, end)), Trim(text.substr(end))});
            continuing = true;
        } else if (continuing && indent == 11 && !std::string_view(line).substr(11).starts_with("Note:")) {
            list->codes.back().meaning += ' ';
            list->codes.back().meaning += Trim(line);
        } else {
            continuing = false;
        }
    }
    std::erase_if(codeLists, [](const CodeList &l) { return l.codes.empty(); });
}

} // namespace nxdict
