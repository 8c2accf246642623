/*
 * Walks the segments of an EDIFACT file, or of one range of its tokens, and holds each message
 * against the structure its UNH names. CheckRange follows envelopes and message borders; Place
 * finds a segment's line in the structure with a stack of open groups, and CheckElements and
 * CheckValue then test its contents. The stack, the current references and the position live in
 * the object, so segments must come in file order and an open message must be closed before the
 * next begins.
 */
#include "engine/structure/EdifactStructureCheck.h"

#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/SegmentCursor.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace nxst {

namespace {

// Syntax error codes of EDIFACT code list 0085.
constexpr int kMessageNotSupported = 3; // message version/release not supported
constexpr int kTooManyElements = 8;
constexpr int kInvalidValue = 12;
constexpr int kMissing = 13;
constexpr int kNotSupportedHere = 15;
constexpr int kTooManyConstituents = 16;
constexpr int kTooManySegments = 35;
constexpr int kTooManyGroups = 36;
constexpr int kInvalidCharacters = 37;
constexpr int kTooLong = 39;
constexpr int kTooShort = 40;

constexpr std::uint32_t kUnb = TagKey("UNB"), kUng = TagKey("UNG"), kUne = TagKey("UNE"), kUnz = TagKey("UNZ"),
                        kUnh = TagKey("UNH"), kUnt = TagKey("UNT");

//! The directory name of the service segments' structures.
const char *const kServiceDirectory = "service";
//! How many segments from the file's start may stand before its first UNB.
constexpr int kEnvelopeSearch = 16;

//! "BGM02" for element 2 of BGM, "QTY01:02" for component 2 of element 1.
constexpr char kComponentLabel = ':';

// Type "an" with lengths 1 to 35 gives "an..35"; type "n" with 8 and 8 gives "n8".
std::string FormatText(const ElementRule &rule) {
    return rule.type + (rule.minLength == rule.maxLength ? "" : "..") + std::to_string(rule.maxLength);
}

//! Whether `value` is a number as type n writes it: an optional leading minus, digits, at most one decimal mark.
bool IsNumber(std::string_view value, char decimalMark) {
    bool digit = false, mark = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (c == decimalMark && !mark)
            mark = true;
        else if (!(c == '-' && i == 0))
            return false;
    }
    // A lone "-" or "." gets this far without a digit and is refused; "5." and ".5" pass, while
    // "1.2.3" and "5-" have already failed.
    return digit;
}

//! Whether the service segments of the interchange are of syntax version 1 to 3, whose elements the service
//! structures give: as the first UNB of the file names it (S001, component 2). Later versions change formats
//! (a date of eight digits), so their service segments are left to the envelope validation.
bool EnvelopeOfSyntaxThree(const nxedi::EdiDocument &document) {
    // UNB+UNOA:3 names version 3 and gives true. A UNH met first, or no UNB within the first
    // segments, gives false, and the envelope's elements then go unchecked.
    nxedi::SegmentCursor cursor = document.GetCursor();
    for (int seen = 0; seen < kEnvelopeSearch && cursor.Next(); ++seen) {
        const std::string tag = cursor.GetTag();
        if (tag == "UNB") {
            const std::string version = cursor.GetSubElement(0, 1);
            return version == "1" || version == "2" || version == "3";
        }
        if (tag == "UNH")
            break;
    }
    return false;
}

} // namespace

void EdifactStructureCheck::Check(const nxedi::EdiDocument &checked) {
    // CheckRange sets these only when it meets an envelope segment, so a part that starts in
    // mid-file can tell that its references must come from the part before.
    knowsInterchange = knowsGroup = true; // the file's start: no interchange before
    CheckRange(checked, 0, checked.GetTokenCount(), 0);
}

void EdifactStructureCheck::CheckRange(const nxedi::EdiDocument &checked, int fromToken, int toToken,
                                       std::uint64_t from) {
    document = &checked;
    counted = from;
    line = 1;
    release = checked.GetReleaseCharacter();
    // Without a release character this slot repeats the line feed, which CheckValue drops anyway;
    // a 0 here would make it search for NUL bytes.
    escapes[0] = release != 0 ? release : '\n';
    const auto &bytes = checked.Bytes();
    // A UNA segment takes nine bytes, and its third service character is the decimal mark: in
    // "UNA:+.? '" offset 5 holds ".".
    if (bytes.GetLength() >= 9 && std::memcmp(bytes.Data(), "UNA", 3) == 0)
        decimalMark = bytes.Data()[5];
    // Read from the start of the file even when the range starts later, so that parts of one file
    // decide alike.
    checkEnvelope = EnvelopeOfSyntaxThree(checked);
    nxedi::SegmentCursor cursor(&checked, fromToken);
    while (cursor.Next() && cursor.GetIndex() < toToken) {
        current = &cursor;
        Locate(checked, cursor, counted);
        if (key == kUnb || key == kUng || key == kUne || key == kUnz) {
            // The open message belongs to the old interchange and group, so it is closed before
            // either reference changes.
            if (inMessage)
                EndMessage(); // a message without its trailer
            if (key == kUnb) {
                interchange = cursor.GetElement(4);
                knowsInterchange = true;
            }
            // UNG alone opens a group; UNB, UNE and UNZ leave none open. An empty group is still a
            // known one, so CheckEdifactInParts does not fill in that of an earlier part.
            group = key == kUng ? cursor.GetElement(4) : std::string();
            knowsGroup = true;
            if (checkEnvelope) {
                // Envelope segments stand outside any message, so their findings must not carry
                // the reference or position of the last one.
                message.clear();
                position = 0;
                if (const SegmentRule *rule = library.Segment(kServiceDirectory, tag))
                    CheckElements(cursor, *rule);
            }
            continue;
        }
        if (key == kUnh) {
            if (inMessage)
                EndMessage();
            BeginMessage(cursor);
            continue;
        }
        if (!inMessage)
            continue;
        // UNH is position 1, so the segment after it is 2. Counting goes on when the message has
        // no structure to check against.
        ++position;
        if (structure != nullptr)
            Place(cursor, tag);
        if (key == kUnt)
            EndMessage();
    }
    // A range may end without a UNT; the message still open is closed while the cursor is valid.
    // `current` is reset afterwards because the cursor is local.
    if (inMessage)
        EndMessage();
    current = nullptr;
}

void EdifactStructureCheck::BeginMessage(const nxedi::SegmentCursor &cursor) {
    inMessage = true;
    position = 1;
    message = cursor.GetElement(0);
    // UNH+1+ORDERS:D:96A:UN gives type ORDERS and directory "D.96A". An element without components
    // is taken whole as the type.
    const std::string type = cursor.GetSubElementCount(1) == 0 ? cursor.GetElement(1) : cursor.GetSubElement(1, 0);
    const std::string version = cursor.GetSubElement(1, 1), edition = cursor.GetSubElement(1, 2);
    const std::string agency = cursor.GetSubElement(1, 3);
    directory = version + "." + edition;
    // Structures are looked up for agency UN only; for another agency the message gets a single
    // Info finding, and CheckRange passes over its segments.
    structure = agency == "UN" ? library.Find(directory, type) : nullptr;
    if (structure == nullptr) {
        std::string named = type + " " + version + ":" + edition + (agency == "UN" ? "" : ":" + agency);
        Add(FindingLevel::Message, kMessageNotSupported,
            "No structure for " + named + "; its segments were not checked.", 0, 0, {},
            nxedi::ValidationSeverity::Info);
        return;
    }
    // A new message starts with the root frame alone, dropping whatever the last one left. UNH
    // then goes through Place like other segments, which has its elements checked too.
    frames.assign(1, Frame{&structure->root});
    Place(cursor, tag);
}

void EdifactStructureCheck::EndMessage() {
    CloseMessage();
    inMessage = false;
}

// Searches from the innermost open group outwards, each frame from its current line onwards, and
// takes the first match. A segment allowed both in the open group and after it therefore counts
// for the group, and a line once passed is reached again only through a new repetition of its
// group.
void EdifactStructureCheck::Place(const nxedi::SegmentCursor &cursor, const std::string &segment) {
    for (std::size_t level = frames.size(); level-- > 0;) {
        Frame &frame = frames[level];
        const std::vector<TableNode> &lines = frame.node->children;
        // A group's first segment opens it: once open, that segment starts the group's next repetition.
        for (std::size_t j = std::max<std::size_t>(frame.at, level > 0 ? 1 : 0); j < lines.size(); ++j) {
            const TableNode &use = lines[j];
            if (use.key != key || (segment.size() > 3 && use.tag != segment))
                continue;
            const bool again = j == frame.at && frame.uses > 0;
            CloseAbove(level);
            Frame &found = frames[level];
            if (!again) {
                ReportMissing(found, found.uses > 0 ? found.at + 1 : found.at, j);
                found.at = j;
                found.uses = 0;
            }
            ++found.uses;
            // Each use beyond the limit gets its own finding, yet the segment keeps its place and
            // its elements are still checked.
            if (found.uses > use.maxUse && use.group != 0) {
                Add(FindingLevel::Segment, kTooManyGroups,
                    "Segment group " + std::to_string(use.group) + " (" + use.tag + ") is repeated " +
                        std::to_string(found.uses) + " times; at most " + std::to_string(use.maxUse) + " are allowed.");
            } else if (found.uses > use.maxUse) {
                Add(FindingLevel::Segment, kTooManySegments,
                    "Segment " + use.tag + " is repeated " + std::to_string(found.uses) + " times; at most " +
                        std::to_string(use.maxUse) + " are allowed.");
            }
            const SegmentRule *rule = use.segment;
            if (use.group != 0) {
                frames.push_back(Frame{&use, 0, 1});
                rule = use.children.front().segment;
            }
            if (rule != nullptr)
                CheckElements(cursor, *rule);
            return;
        }
    }
    // No open frame took the segment. The frames stay as they were, so one stray segment does not
    // disturb the placing of those that follow.
    if (library.Segment(directory, segment) == nullptr) {
        Add(FindingLevel::Segment, kNotSupportedHere,
            "Segment " + segment + " is not defined in directory " + directory + ".");
    } else if (Earlier()) {
        Add(FindingLevel::Segment, kNotSupportedHere,
            "Segment " + segment + " is out of sequence in " + structure->type + ".");
    } else {
        Add(FindingLevel::Segment, kNotSupportedHere,
            "Segment " + segment + " is not allowed here in " + structure->type + ".");
    }
}

void EdifactStructureCheck::ReportMissingLine(const TableNode &use) {
    if (use.group != 0) {
        Add(FindingLevel::Segment, kMissing,
            "Mandatory segment group " + std::to_string(use.group) + " (" + use.tag + ") is missing.");
    } else {
        Add(FindingLevel::Segment, kMissing, "Mandatory segment " + use.tag + " is missing.");
    }
}

void EdifactStructureCheck::CheckElements(const nxedi::SegmentCursor &cursor, const SegmentRule &rule) {
    const std::size_t defined = rule.elements.size();
    const bool open = !rule.elements.empty() && rule.elements.front().open;
    // A negative count is raised to 0 first, since the cast would turn it into a huge one.
    const auto count = static_cast<std::size_t>(std::max(cursor.GetElementCount(), 0));
    if (count > defined && !open) {
        Add(FindingLevel::Element, kTooManyElements,
            "Segment " + rule.tag + " has " + std::to_string(count) + " elements; at most " + std::to_string(defined) +
                " are allowed.",
            static_cast<int>(defined) + 1);
    }
    // A return inside this callback ends one element only. `components` is 0 when the element is
    // not split, and its text is then read whole.
    cursor.ForEachElement([&](int n, int, int components, const nxedi::SegmentCursor::ElementText &text) {
        if (static_cast<std::size_t>(n) >= defined)
            return;
        const ElementRule &element = rule.elements[static_cast<std::size_t>(n)];
        if (element.components.empty()) {
            if (components > 0 && !element.open) {
                Add(FindingLevel::Element, kTooManyConstituents,
                    Label(rule.tag, n + 1, 0, kComponentLabel) + " (element " + element.id + ") has " +
                        std::to_string(components) + " components; it is a simple element.",
                    n + 1, 2, element.id);
            }
            CheckValue(element, rule.tag, components > 0 ? text.Component(0) : text.Whole(), n + 1, 0);
            return;
        }
        const int parts = components == 0 ? 1 : components;
        const auto part = [&](int m) { return components == 0 ? text.Whole() : text.Component(m); };
        bool empty = true;
        // A composite whose components are all empty counts as absent: it is reported once if
        // mandatory, and otherwise its mandatory components are not asked for.
        for (int m = 0; m < parts && empty; ++m)
            empty = part(m).empty();
        if (empty) {
            if (element.mandatory) {
                Add(FindingLevel::Element, kMissing,
                    Label(rule.tag, n + 1, 0, kComponentLabel) + " (composite " + element.id +
                        ") is mandatory and missing.",
                    n + 1, 0, element.id);
            }
            return;
        }
        const auto known = static_cast<int>(element.components.size());
        // Runs over the longer of the two lists. With 2 components sent and 4 defined, the third
        // and fourth are checked as empty values, which reveals missing mandatory ones.
        for (int m = 0; m < std::max(parts, known); ++m) {
            if (m >= known) {
                if (!element.open && !part(m).empty()) {
                    Add(FindingLevel::Element, kTooManyConstituents,
                        Label(rule.tag, n + 1, 0, kComponentLabel) + " (composite " + element.id + ") has " +
                            std::to_string(parts) + " components; at most " + std::to_string(known) + " are allowed.",
                        n + 1, m + 1, element.id);
                    // One finding covers all surplus components; empty surplus ones are passed
                    // over.
                    break;
                }
                continue;
            }
            CheckValue(element.components[static_cast<std::size_t>(m)], rule.tag,
                       m < parts ? part(m) : std::string_view(), n + 1, m + 1);
        }
    });
    // The callback sees only the elements present, so those cut off at the segment's end are
    // looked at here: with 2 sent and 4 defined, the third and fourth.
    for (std::size_t n = count; n < defined; ++n) {
        const ElementRule &element = rule.elements[n];
        if (element.mandatory) {
            Add(FindingLevel::Element, kMissing,
                Label(rule.tag, static_cast<int>(n) + 1, 0, kComponentLabel) + " (" +
                    (element.components.empty() ? "element " : "composite ") + element.id +
                    ") is mandatory and missing.",
                static_cast<int>(n) + 1, 0, element.id);
        }
    }
}

void EdifactStructureCheck::CheckValue(const ElementRule &rule, const std::string &segment, std::string_view raw,
                                       int element, int component) {
    // Most values hold neither a release character nor a line break and are read where they lie.
    std::string unreleased;
    if (raw.find_first_of(std::string_view(escapes, 3)) != std::string_view::npos) {
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\r' || raw[i] == '\n')
                continue;
            // The character after a release character is kept as it is: with "?" as release,
            // "10?+5" becomes "10+5". A release character at the very end has nothing to release
            // and stays.
            if (release != 0 && raw[i] == release && i + 1 < raw.size())
                ++i;
            unreleased += raw[i];
        }
        // `raw` now views `unreleased`, which is declared outside the block because it must
        // outlive the checks below.
        raw = unreleased;
    }
    const std::string_view value = raw;
    if (value.empty()) {
        if (rule.mandatory) {
            Add(FindingLevel::Element, kMissing,
                Label(segment, element, component, kComponentLabel) + " (element " + rule.id +
                    ") is mandatory and missing.",
                element, component, rule.id);
        }
        return;
    }
    // Builds the finding's opening only when one is made, for example "DTM01:02 (element 2380,
    // type an..35): " and the quoted value.
    const auto lead = [&] {
        return Label(segment, element, component, kComponentLabel) + " (element " + rule.id + ", type " +
               FormatText(rule) + "): " + Quoted(value);
    };
    // The size test keeps type "an" out of the tests for "n" and "a". A value with wrong
    // characters gets that finding alone, without length or code checks.
    if (rule.type.size() == 1 && rule.type[0] == 'n' && !IsNumber(value, decimalMark)) {
        Add(FindingLevel::Element, kInvalidCharacters, lead() + " is not a number.", element, component, rule.id);
        return;
    }
    if (rule.type.size() == 1 && rule.type[0] == 'a' &&
        std::any_of(value.begin(), value.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        Add(FindingLevel::Element, kInvalidCharacters, lead() + " holds a digit.", element, component, rule.id);
        return;
    }
    // A number's sign and decimal mark do not count towards its length.
    const auto length =
        rule.type.size() == 1 && rule.type[0] == 'n' ? DigitCount(value) : static_cast<std::ptrdiff_t>(value.size());
    // The number "-12.5" arrives here with length 3, not 5.
    CheckLengthAndCode(rule, value, length, true, lead, {kTooLong, kTooShort, kInvalidValue}, element, component);
}

// Names the innermost open group, such as "SG2"; empty while only the root frame is open.
std::string EdifactStructureCheck::Loop() const {
    return frames.size() > 1 ? "SG" + std::to_string(frames.back().node->group) : std::string();
}

} // namespace nxst
