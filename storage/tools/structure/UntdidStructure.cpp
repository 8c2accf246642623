#include "storage/tools/structure/UntdidStructure.h"

#include "storage/ProvisioningFiles.h"
#include "storage/tools/dictionary/SourceFile.h"

#include <cctype>
#include <stdexcept>
#include <string_view>

namespace nxdict {

namespace {

namespace fs = std::filesystem;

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

[[noreturn]] void Fail(const fs::path &file, std::size_t line, const std::string &what) {
    throw std::runtime_error(nxsl::PathText(file) + ":" + std::to_string(line + 1) + ": " + what);
}

bool IsIndicator(char c) {
    return c == '+' || c == '*' || c == '#' || c == '|' || c == 'X' || c == '-';
}

bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

//! Skips blanks and change indicators from `at`.
std::size_t SkipMarks(std::string_view line, std::size_t at) {
    while (at < line.size() && (line[at] == ' ' || IsIndicator(line[at])))
        ++at;
    return at;
}

bool IsElementId(std::string_view text) {
    return text.size() == 4 && (std::isupper(static_cast<unsigned char>(text[0])) || std::isdigit(text[0])) &&
           AllDigits(text.substr(1));
}

//! The blank-separated words of `text`.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

//! The tail of a directory position line: "M    1 an..3" (status, repeats in the layout from D.99A on, the
//! format of a simple element), read from the right of the words after the name.
bool PositionTail(const std::vector<std::string_view> &words, std::size_t first, UntdidStructure::Position &use) {
    std::size_t end = words.size();
    if (end > first && UntdidStructure::ParseFormat(std::string(words[end - 1]), use.format))
        --end;
    if (end > first && AllDigits(words[end - 1]) && end - 1 > first &&
        (words[end - 2] == "M" || words[end - 2] == "C")) {
        use.repeats = std::stoi(std::string(words[end - 1]));
        --end;
    }
    if (end <= first || (words[end - 1] != "M" && words[end - 1] != "C"))
        return false;
    use.mandatory = words[end - 1] == "M";
    return true;
}

bool IsBoxByte(unsigned char c) {
    return c == 0xB3 || c == 0xB4 || c == 0xBF || (c >= 0xC0 && c <= 0xC5) || c == 0xD9 || c == 0xDA;
}

} // namespace

bool UntdidStructure::ParseFormat(const std::string &text, Format &format) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == 'a' || text[at] == 'n'))
        ++at;
    const std::string type = text.substr(0, at);
    if (type != "a" && type != "n" && type != "an")
        return false;
    const bool upTo = text.compare(at, 2, "..") == 0;
    const std::string length = text.substr(upTo ? at + 2 : at);
    if (!AllDigits(length) || length.size() > 4)
        return false;
    format.type = type;
    format.maxLength = std::stoi(length);
    format.minLength = upTo ? 1 : format.maxLength;
    return format.maxLength > 0;
}

// Segment directory: a header with the tag ("       NAD  NAME AND ADDRESS"), then per position
// "010    3035 PARTY FUNCTION CODE QUALIFIER   M    1 an..3" and, under a composite, one line per component
// ("       3039  Party identifier      M      an..35"). A name too long for its column continues on the next
// line, which then carries the tail.
void UntdidStructure::ReadSegments(const fs::path &file) {
    const std::vector<std::string> lines = ReadLines(file);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t at = SkipMarks(line, 0);
        if (at >= line.size())
            continue;
        const bool positionLine = line.size() > 3 && AllDigits(line.substr(0, 3)) && line[3] == ' ';
        const std::size_t idAt = positionLine ? SkipMarks(line, 3) : at;
        if (IsElementId(line.substr(idAt, 4)) && (idAt + 4 == line.size() || line[idAt + 4] == ' ') &&
            !segments.empty() && (positionLine || !segments.back().positions.empty())) {
            std::string text(line);
            std::vector<std::string_view> words = Words(text);
            Position use;
            if (!PositionTail(words, 2, use) && i + 1 < lines.size()) {
                text += ' ';
                text += lines[i + 1];
                words = Words(text);
                if (!PositionTail(words, 2, use))
                    Fail(file, i, "no status for " + std::string(line.substr(idAt, 4)));
                ++i;
            }
            use.id = std::string(line.substr(idAt, 4));
            if (positionLine) {
                segments.back().positions.push_back(std::move(use));
            } else {
                Position &composite = segments.back().positions.back();
                composite.components.push_back(Component{use.id, use.mandatory, use.format});
            }
            continue;
        }
        // A header: a tag of three capitals, two blanks or more, and an upper-case name.
        if (!positionLine && line.size() > at + 5 && std::isupper(static_cast<unsigned char>(line[at])) &&
            std::isupper(static_cast<unsigned char>(line[at + 1])) &&
            std::isupper(static_cast<unsigned char>(line[at + 2])) && line.substr(at + 3, 2) == "  " && at >= 5) {
            const std::size_t name = line.find_first_not_of(' ', at + 3);
            if (name != std::string_view::npos && std::isupper(static_cast<unsigned char>(line[name])) &&
                (name + 1 >= line.size() || !std::islower(static_cast<unsigned char>(line[name + 1]))))
                segments.push_back(Segment{std::string(line.substr(at, 3)), {}});
        }
    }
    if (segments.empty())
        throw std::runtime_error("no segments in " + nxsl::PathText(file));
}

// Message table, after the line "Pos    Tag Name    S   R":
//   "0110       ───── Segment group 2  ────────────────── C   99──────────┐"  (a group opens)
//   "0120   NAD Name and address                          M   1           │"  (a segment use)
//   "0170   DTM Date/time/period                          C   5──────────┘│"  (the last use of a group)
// Each ┘ or ┴ after a use closes one group. Change indicators may stand after the position. The table ends with
// the file or with a line of text from its first column.
void UntdidStructure::ReadMessage(const fs::path &file) {
    const std::vector<std::string> lines = ReadLines(file);
    std::size_t start = 0;
    while (start < lines.size() &&
           !(lines[start].starts_with("Pos ") && lines[start].find("Tag Name") != std::string::npos))
        ++start;
    if (start == lines.size())
        return;
    Message message;
    message.type = file.filename().string().substr(0, file.filename().string().find('_'));
    int depth = 0;
    for (std::size_t i = start + 1; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (!line.empty() && std::isalpha(static_cast<unsigned char>(line[0])))
            break; // the text after the table
        if (line.size() < 8 || !AllDigits(std::string_view(line).substr(0, 4)))
            continue;
        std::size_t box = 4;
        while (box < line.size() && !IsBoxByte(static_cast<unsigned char>(line[box])))
            ++box;
        const std::size_t at = SkipMarks(line, 4);
        TableLine entry;
        entry.position = line.substr(0, 4);
        entry.depth = depth;
        std::string head = line.substr(0, box);
        std::size_t tailStart = box;
        if (at == box) { // a group: the text between the box runs
            std::size_t after = box;
            while (after < line.size() && (static_cast<unsigned char>(line[after]) == 0xC4 || line[after] == ' '))
                ++after;
            const std::size_t runEnd = line.find('\xC4', after);
            const std::string words =
                line.substr(after, runEnd == std::string::npos ? std::string::npos : runEnd - after);
            const std::vector<std::string_view> w = Words(words);
            if (w.size() != 3 || w[0] != "Segment" || w[1] != "group" || !AllDigits(w[2]))
                Fail(file, i, "unreadable segment group line");
            entry.group = std::stoi(std::string(w[2]));
            std::size_t statusAt = runEnd;
            while (statusAt < line.size() &&
                   (static_cast<unsigned char>(line[statusAt]) == 0xC4 || line[statusAt] == ' '))
                ++statusAt;
            box = statusAt;
            while (box < line.size() && !IsBoxByte(static_cast<unsigned char>(line[box])))
                ++box;
            head = line.substr(statusAt, box - statusAt);
            tailStart = box;
            const std::vector<std::string_view> s = Words(head);
            if (s.size() != 2 || (s[0] != "M" && s[0] != "C") || !AllDigits(s[1]))
                Fail(file, i, "no status for segment group " + std::string(w[2]));
            entry.mandatory = s[0] == "M";
            entry.maxUse = std::stol(std::string(s[1]));
            ++depth;
        } else {
            std::string tail = line.substr(tailStart);
            std::vector<std::string_view> w = Words(std::string_view(head).substr(at));
            if ((w.size() < 3 || !AllDigits(w.back())) && i + 1 < lines.size() && lines[i + 1].starts_with(" ")) {
                // A long name continues on the next line, which carries the status, repeats and box.
                const std::string &next = lines[++i];
                std::size_t nextBox = 0;
                while (nextBox < next.size() && !IsBoxByte(static_cast<unsigned char>(next[nextBox])))
                    ++nextBox;
                head += ' ';
                head += next.substr(0, nextBox);
                tail = next.substr(nextBox);
                w = Words(std::string_view(head).substr(at));
            }
            if (w.size() < 3 || w[0].size() != 3 || !AllDigits(w.back()) ||
                (w[w.size() - 2] != "M" && w[w.size() - 2] != "C"))
                Fail(file, i, "unreadable segment line");
            entry.tag = std::string(w[0]);
            entry.mandatory = w[w.size() - 2] == "M";
            entry.maxUse = std::stol(std::string(w.back()));
            for (const char c : tail) {
                const auto byte = static_cast<unsigned char>(c);
                if (byte == 0xD9 || byte == 0xC1)
                    --depth;
            }
            if (depth < 0)
                Fail(file, i, "a segment group closes that was not opened");
        }
        message.table.push_back(std::move(entry));
    }
    if (depth != 0)
        Fail(file, lines.size() - 1, "segment groups left open at the end of the table");
    if (!message.table.empty())
        messages.push_back(std::move(message));
}

// Code lists before D.99A: "* 1225  Message function, coded" (the id after up to two indicator columns), then
// "Desc:" and "Repr:", then one line per code: numeric codes right-aligned to column 9, others from column 4,
// each followed by its name; descriptions are indented to column 14 and skipped.
void UntdidStructure::ReadOldCodeLists(const fs::path &file) {
    const std::vector<std::string> lines = ReadLines(file);
    CodeList *list = nullptr;
    bool codes = false;
    for (const std::string &line : lines) {
        const std::string_view text = line;
        if (text.size() > 8 && (text[0] == ' ' || IsIndicator(text[0])) && (text[1] == ' ' || IsIndicator(text[1])) &&
            text[2] != ' ' && IsElementId(text.substr(2, 4)) && AllDigits(text.substr(2, 4)) &&
            text.substr(6, 2) == "  ") {
            list = &codeLists.emplace_back(CodeList{std::string(text.substr(2, 4)), {}});
            codes = false;
            continue;
        }
        if (list == nullptr)
            continue;
        const std::size_t indent = text.find_first_not_of(' ');
        if (indent == std::string_view::npos)
            continue;
        if (text.substr(indent).starts_with("Repr:")) {
            codes = true;
            continue;
        }
        if (text.substr(indent).starts_with("Note:") || text.substr(indent).starts_with("Desc:")) {
            codes = false;
            continue;
        }
        std::size_t at = 0;
        while (at < 2 && at < text.size() && (text[at] == ' ' || IsIndicator(text[at])))
            ++at;
        at = text.find_first_not_of(' ', at);
        if (!codes || at > 9 || at >= text.size())
            continue;
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end < text.size() && end > at)
            list->codes.emplace_back(text.substr(at, end - at));
    }
    std::erase_if(codeLists, [](const CodeList &l) { return l.codes.empty(); });
}

} // namespace nxdict
