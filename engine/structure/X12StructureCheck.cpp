/*
 * Walks an X12 document once, segment by segment, and matches the transaction sets against a tree
 * of loops and segment uses. Check keeps the envelope data (control references, version,
 * separators) and brackets a set with BeginSet and EndSet; BeginSet picks the structure and sets
 * up the frame of the message's root. Place searches the open frames from the innermost outwards,
 * closes and opens frames as the segment demands, and passes it to CheckElements, which hands
 * single values to CheckValue. The frames, tag and key live in the base class, and Locate must
 * have set tag and key before a segment is placed.
 */
#include "engine/structure/X12StructureCheck.h"

#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/SegmentCursor.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace nxst {

namespace {

// AK304/IK304: segment syntax error codes.
constexpr int kUnrecognizedSegment = 1;
constexpr int kUnexpectedSegment = 2;
constexpr int kRequiredSegmentMissing = 3;
constexpr int kLoopOverMaximum = 4;
constexpr int kSegmentOverMaximum = 5;
constexpr int kOutOfSequence = 7;
// AK403/IK403: data element syntax error codes.
constexpr int kRequiredElementMissing = 1;
constexpr int kTooManyElements = 3;
constexpr int kTooShort = 4;
constexpr int kTooLong = 5;
constexpr int kInvalidCharacter = 6;
constexpr int kInvalidCode = 7;
constexpr int kInvalidDate = 8;
constexpr int kInvalidTime = 9;
constexpr int kExclusionViolated = 10;
constexpr int kTooManyComponents = 13;
// A set without a structure: no acknowledgment code answers it. 0: no code.
constexpr int kNoCode = 0;

constexpr std::uint32_t kIsa = TagKey("ISA"), kGs = TagKey("GS"), kSt = TagKey("ST"), kSe = TagKey("SE"),
                        kHl = TagKey("HL");

//! The base standard's length of a version: "004010" of "004010X098A1".
constexpr std::size_t kVersionLength = 6;

//! "PO102" for element 2 of PO1, "CLM05-01" for component 1 of element 5.
constexpr char kComponentLabel = '-';

bool Digits(std::string_view value) {
    return !value.empty() &&
           std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

//! N0..N9: an optional minus and digits; R: an optional minus, digits and at most one decimal point.
bool IsNumber(std::string_view value, bool real) {
    // Only one leading minus is dropped; a second one, or one at the end, fails in the loop below.
    // "-" alone leaves no digit and is no number, and "1.5" passes only where `real` is set.
    if (!value.empty() && value.front() == '-')
        value.remove_prefix(1);
    bool digit = false, point = false;
    for (char c : value) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (c == '.' && real && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// Expects digits only and does not check for overflow; IsDate and IsTime call it after Digits and
// with at most four characters.
int Number(std::string_view digits) {
    int n = 0;
    for (char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

//! DT: CCYYMMDD, or YYMMDD, a day of the calendar.
bool IsDate(std::string_view value) {
    if (!Digits(value) || (value.size() != 8 && value.size() != 6))
        return false;
    // The last four characters are month and day in both forms, and what stands before them is the
    // year: "20240229" gives 2024, 02 and 29, while "230229" gives year 23, taken as 2023, and
    // fails because that is no leap year.
    const std::string_view rest = value.substr(value.size() - 4);
    const int month = Number(rest.substr(0, 2)), day = Number(rest.substr(2));
    int year = Number(value.substr(0, value.size() - 4));
    if (value.size() == 6)
        year += 2000;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested first because it indexes kDays. February has 29 days in the table; the
    // leap year test below settles that one day.
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day != 29 || leap;
}

//! TM: HHMM, HHMMSS or HHMMSS with one or two decimal places of the second.
bool IsTime(std::string_view value) {
    // Lengths 4, 6, 7 and 8 remain, so the substr calls below stay within the value. Seconds are
    // tested only from six digits on: "2359" and "235959" pass, "2360" and "235960" do not.
    if (!Digits(value) || value.size() < 4 || value.size() > 8 || value.size() == 5)
        return false;
    return Number(value.substr(0, 2)) < 24 && Number(value.substr(2, 2)) < 60 &&
           (value.size() < 6 || Number(value.substr(4, 2)) < 60);
}

//! The segment that opens a loop (the first of its first loop, where it starts with one); a segment use itself.
const TableNode &Trigger(const TableNode &use) {
    // Goes down the first children in the same way as Place does when it opens frames, so the
    // qualifier that Matches tests belongs to the segment that Place will check. A loop without
    // children is returned as it is.
    const TableNode *node = &use;
    while (node->group != 0 && !node->children.empty())
        node = &node->children.front();
    return *node;
}

bool IsNumeric(const std::string &type) {
    // Takes exactly an N and one digit: "N2" counts as numeric, "N" alone or "AN" does not.
    return type.size() == 2 && type[0] == 'N' && std::isdigit(static_cast<unsigned char>(type[1]));
}

} // namespace

void X12StructureCheck::Check(const nxedi::EdiDocument &document) {
    std::uint64_t counted = 0;
    nxedi::SegmentCursor cursor = document.GetCursor();
    while (cursor.Next()) {
        // Points at a local cursor, which is why it is set back to null before Check returns.
        current = &cursor;
        Locate(document, cursor, counted);
        if (key == kIsa || key == kGs) {
            // The set is closed before the control references below are overwritten, so findings
            // about its missing lines still name the interchange and group it stood in.
            if (inSet)
                EndSet(); // a set without its trailer
            if (key == kIsa) {
                interchange = cursor.GetElement(12);
                // From version 00402 on, ISA11 is the repetition separator.
                const std::string separator = cursor.GetElement(10), release = cursor.GetElement(11);
                // Releases are compared as text, which works because they are digits of equal
                // length: "00401" sorts before "00402" and gives no separator, "00501" with "^" in
                // ISA11 gives '^'. A letter or digit there is not taken as a separator, since
                // values would then be cut at ordinary characters.
                repetition = release >= "00402" && separator.size() == 1 &&
                                     !std::isalnum(static_cast<unsigned char>(separator[0]))
                                 ? separator[0]
                                 : 0;
                componentSeparator = document.GetSubElementSeparator();
            } else
                version = cursor.GetElement(7);
            // A new interchange clears the group reference until its first GS arrives.
            group = key == kGs ? cursor.GetElement(5) : std::string();
            continue;
        }
        if (key == kSt) {
            if (inSet)
                EndSet();
            BeginSet(cursor);
            continue;
        }
        // Segments between sets, such as GE and IEA, belong to no structure and are passed over.
        if (!inSet)
            continue;
        // Counting goes on even when no structure was found; ST got position 1 in BeginSet, so the
        // segment after it is 2.
        ++position;
        if (structure != nullptr)
            Place(cursor);
        // SE is placed before the set is closed; the other way round, its own line would still be
        // unused when the mandatory lines are checked.
        if (key == kSe)
            EndSet();
    }
    // The data may end without an SE, and the lines still missing have to be reported then too.
    if (inSet)
        EndSet();
    current = nullptr;
}

void X12StructureCheck::BeginSet(const nxedi::SegmentCursor &cursor) {
    inSet = true;
    position = 1;
    // HL numbers count within one set only, so parents from the set before must not be found.
    hierarchy.clear();
    message = cursor.GetElement(1);
    const std::string type = cursor.GetElement(0);
    const std::string guide =
        cursor.GetElementCount() > 2 && !cursor.GetElement(2).empty() ? cursor.GetElement(2) : version;
    // A guide with a map per purpose of the set (the 278 of X094A1) names it in the BHT that follows ST.
    std::string purpose;
    // Looks ahead with a copy, so that the cursor of Check stays on ST and the BHT is still walked
    // as a segment of its own.
    nxedi::SegmentCursor ahead = cursor;
    if (ahead.Next() && ahead.GetTag() == "BHT" && ahead.GetElementCount() > 1)
        purpose = type + "/" + ahead.GetElement(1);
    // The plain set type is tried first and the form with the purpose only when that fails: for
    // type 278 and BHT02 "13" the second lookup asks for "278/13".
    const auto find = [&](const std::string &in) {
        const MessageStructure *found = library.Find(in, type);
        return found != nullptr || purpose.empty() ? found : library.Find(in, purpose);
    };
    directory = guide;
    structure = find(directory);
    // Falls back to the base standard: "004010X098A1" is looked up again as "004010". A name of
    // six characters or fewer has nothing to cut and is not tried twice.
    if (structure == nullptr && guide.size() > kVersionLength) {
        directory = guide.substr(0, kVersionLength);
        structure = find(directory);
    }
    // `structure` stays null here, which makes Check skip Place for the rest of the set, so this
    // one finding stands for all its segments.
    if (structure == nullptr) {
        Add(FindingLevel::Message, kNoCode,
            "No structure for " + type + " " + guide + "; its segments were not checked.", 0, 0, {},
            nxedi::ValidationSeverity::Info);
        return;
    }
    frames.assign(1, Frame{&structure->root});
    Place(cursor);
}

void X12StructureCheck::EndSet() {
    CloseMessage();
    inSet = false;
}

bool X12StructureCheck::Matches(const TableNode &use, const nxedi::SegmentCursor &cursor, bool qualified) const {
    // For tags of more than three characters an equal key is not enough, and the whole tag is
    // compared as well.
    if (use.key != key || (tag.size() > 3 && use.tag != tag))
        return false;
    if (!qualified)
        return true;
    const TableNode &first = Trigger(use);
    if (first.segment == nullptr || first.segment->elements.empty())
        return true;
    // As the guides tell loops apart: a required qualifier in element 1 (or in its first component), or HL03's
    // level code.
    const std::vector<ElementRule> &elements = first.segment->elements;
    const bool composite = !elements.front().components.empty();
    const ElementRule &qualifier = composite ? elements.front().components.front() : elements.front();
    // The qualifier decides only where it must be present and has a code list; an optional one, or
    // a segment without elements, leaves the choice to the tag. For a composite, both the element
    // and its first component must be mandatory.
    if (qualifier.type == "ID" && qualifier.mandatory && elements.front().mandatory && qualifier.codes != nullptr &&
        cursor.GetElementCount() > 0) {
        std::string_view value =
            cursor.GetSubElementCount(0) > 0 ? cursor.GetSubElementView(0, 0) : cursor.GetElementView(0);
        if (repetition != 0)
            value = value.substr(0, value.find(repetition));
        if (qualifier.codes->find(value) == qualifier.codes->end())
            return false;
    }
    // Comes on top of the test of element 1, because the level of an HL stands in its third
    // element. A missing HL03 is looked up as an empty code.
    if (key == kHl && elements.size() >= 3 && elements[2].codes != nullptr &&
        elements[2].codes->count(cursor.GetElementCount() > 2 ? cursor.GetElement(2) : std::string()) == 0)
        return false;
    return true;
}

void X12StructureCheck::Place(const nxedi::SegmentCursor &cursor) {
    // The qualifier chooses among the uses of a tag; a segment whose qualifier no use takes stands where its tag
    // alone would, and its element check tells the code that is wrong.
    if (!Place(cursor, true) && !Place(cursor, false))
        Unplaced();
    // Runs even for an HL that found no place, so that its number is known when later segments
    // name it as their parent.
    if (key == kHl)
        CheckHierarchy(cursor);
}

// The frames change only after a match; on false they are as before, which lets the caller try
// again without the qualifier.
bool X12StructureCheck::Place(const nxedi::SegmentCursor &cursor, bool qualified) {
    for (std::size_t level = frames.size(); level-- > 0;) {
        Frame &frame = frames[level];
        const std::vector<TableNode> &lines = frame.node->children;
        // A loop's first segment opens it: once open, that segment starts the loop's next repetition. A loop that
        // starts with a loop repeats that one from within.
        const bool trigger = level > 0 && !lines.empty() && lines.front().group == 0;
        // Lines before frame.at are not tried, so a frame only moves forward, while the line at
        // frame.at is tried again for a repeat. Starting at 1 in a loop lets its opening segment
        // fall through to the outer frame, whose counter holds the loop's repetitions.
        for (std::size_t j = std::max<std::size_t>(frame.at, trigger ? 1 : 0); j < lines.size(); ++j) {
            const TableNode &use = lines[j];
            if (!Matches(use, cursor, qualified))
                continue;
            // A match on the line last used is a further use of it. A frame with no uses yet has
            // only its starting point in `at`, so a match there is a first use.
            const bool again = j == frame.at && frame.uses > 0;
            CloseAbove(level);
            Frame &found = frames[level];
            if (!again) {
                ReportMissing(found, found.uses > 0 ? found.at + 1 : found.at, j);
                found.at = j;
                found.uses = 0;
            }
            ++found.uses;
            // None of these findings stops the placement: the segment keeps its place and its
            // elements are still checked. With a maximum of 2, the third and the fourth use each
            // give a finding.
            if (use.maxUse == 0) {
                Add(FindingLevel::Segment, kUnexpectedSegment,
                    "Segment " + tag + " is not used here in " + structure->type + " " + directory + ".");
            } else if (found.uses > use.maxUse && use.group != 0) {
                Add(FindingLevel::Segment, kLoopOverMaximum,
                    "Loop " + use.loop + " (" + use.tag + ") is repeated " + std::to_string(found.uses) +
                        " times; at most " + std::to_string(use.maxUse) + " are allowed.");
            } else if (found.uses > use.maxUse) {
                Add(FindingLevel::Segment, kSegmentOverMaximum,
                    "Segment " + use.tag + " is repeated " + std::to_string(found.uses) + " times; at most " +
                        std::to_string(use.maxUse) + " are allowed.");
            }
            const TableNode *opened = &use;
            while (opened->group != 0 && !opened->children.empty()) {
                frames.push_back(Frame{opened, 0, 1});
                opened = &opened->children.front();
            }
            if (opened->segment != nullptr)
                CheckElements(cursor, *opened->segment);
            return true;
        }
    }
    return false;
}

void X12StructureCheck::Unplaced() {
    // The order matters: a tag unknown to the directory is reported as such before its position is
    // considered, and only a known tag can be out of sequence or not allowed here.
    if (!library.DefinesX12(directory, tag)) {
        Add(FindingLevel::Segment, kUnrecognizedSegment,
            "Segment " + tag + " is not defined in " + structure->type + " " + directory + ".");
    } else if (Earlier()) {
        Add(FindingLevel::Segment, kOutOfSequence,
            "Segment " + tag + " is out of sequence in " + structure->type + " " + directory + ".");
    } else {
        Add(FindingLevel::Segment, kUnexpectedSegment,
            "Segment " + tag + " is not allowed here in " + structure->type + " " + directory + ".");
    }
}

void X12StructureCheck::ReportMissingLine(const TableNode &use) {
    if (use.group != 0)
        Add(FindingLevel::Segment, kRequiredSegmentMissing,
            "Mandatory loop " + use.loop + " (" + use.tag + ") is missing.");
    else
        Add(FindingLevel::Segment, kRequiredSegmentMissing, "Mandatory segment " + use.tag + " is missing.");
}

void X12StructureCheck::CheckHierarchy(const nxedi::SegmentCursor &cursor) {
    const std::string id = cursor.GetElementCount() > 0 ? cursor.GetElement(0) : std::string();
    const std::string parent = cursor.GetElementCount() > 1 ? cursor.GetElement(1) : std::string();
    // The parent is looked up before the segment's own number is added, so an HL that names itself
    // as parent is reported. A number used twice is simply kept once.
    if (!parent.empty() && hierarchy.count(parent) == 0) {
        Add(FindingLevel::Element, kInvalidCode,
            "HL02 Hierarchical Parent ID Number (element 734): " + Quoted(parent) +
                " names no earlier HL01 of this transaction set.",
            2, 0, "734");
    }
    if (!id.empty())
        hierarchy.insert(id);
}

void X12StructureCheck::CheckElements(const nxedi::SegmentCursor &cursor, const SegmentRule &rule) {
    const std::size_t defined = rule.elements.size();
    // A negative count is raised to 0 first, since the cast would turn it into a huge size.
    const auto count = static_cast<std::size_t>(std::max(cursor.GetElementCount(), 0));
    // One finding covers all surplus elements and points at the first: with 10 defined and 12
    // present, it names element 11. The callback below skips them.
    if (count > defined) {
        Add(FindingLevel::Element, kTooManyElements,
            "Segment " + rule.tag + " has " + std::to_string(count) + " elements; at most " + std::to_string(defined) +
                " are allowed.",
            static_cast<int>(defined) + 1);
    }
    cursor.ForEachElement([&](int n, int, int components, const nxedi::SegmentCursor::ElementText &text) {
        if (static_cast<std::size_t>(n) >= defined)
            return;
        const ElementRule &element = rule.elements[static_cast<std::size_t>(n)];
        // A composite that a guide does not use may come without its components.
        const bool simple = element.components.empty() && !(element.type.empty() && element.excluded);
        if (simple) {
            if (components > 0) {
                Add(FindingLevel::Element, kTooManyComponents,
                    Label(rule.tag, n + 1, 0, kComponentLabel) + " (element " + element.id + ") has " +
                        std::to_string(components) + " components; it is a simple element.",
                    n + 1, 2, element.id);
            }
            // Even when the element wrongly has components, its first one is still checked as the
            // value.
            std::string_view value = components > 0 ? text.Component(0) : text.Whole();
            // A repeated element: its first repetition is checked.
            if (repetition != 0)
                value = value.substr(0, value.find(repetition));
            CheckValue(element, value, n + 1, 0);
            return;
        }
        int parts = components == 0 ? 1 : components;
        // A std::function, because a repeated composite replaces it below with one that reads from
        // `pieces`.
        std::function<std::string_view(int)> part = [&](int m) {
            return components == 0 ? text.Whole() : text.Component(m);
        };
        // A repeated composite: its first repetition's components are checked.
        const std::string_view whole = text.Whole();
        // The separators are split here by hand, so that components are not counted across
        // repetitions: "A:B^C:D" is cut to "A:B" and gives the pieces "A" and "B". Empty
        // components are kept, which preserves the numbering of those after them.
        if (repetition != 0 && whole.find(repetition) != std::string_view::npos) {
            pieces.clear();
            const std::string_view first = whole.substr(0, whole.find(repetition));
            for (std::size_t start = 0;;) {
                const std::size_t end = first.find(componentSeparator, start);
                pieces.push_back(first.substr(start, end == std::string_view::npos ? end : end - start));
                if (end == std::string_view::npos)
                    break;
                start = end + 1;
            }
            parts = static_cast<int>(pieces.size());
            part = [&](int m) { return pieces[static_cast<std::size_t>(m)]; };
        }
        // A composite of separators alone counts as missing, and its components are then not
        // checked: a mandatory component matters only once the composite holds a value.
        bool empty = true;
        for (int m = 0; m < parts && empty; ++m)
            empty = part(m).empty();
        if (empty) {
            if (element.mandatory) {
                Add(FindingLevel::Element, kRequiredElementMissing,
                    Label(rule.tag, n + 1, 0, kComponentLabel) + " " + element.name + " (composite " + element.id +
                        ") is mandatory and missing.",
                    n + 1, 0, element.id);
            }
            return;
        }
        if (element.excluded) {
            Add(FindingLevel::Element, kExclusionViolated,
                Label(rule.tag, n + 1, 0, kComponentLabel) + " " + element.name + " (composite " + element.id +
                    ") is not used in this guide and holds a value.",
                n + 1, 0, element.id);
            return;
        }
        const auto known = static_cast<int>(element.components.size());
        // Runs over the longer of the two counts. With 2 parts and 4 known, components 3 and 4 are
        // checked as empty values, so mandatory ones are reported; with 5 parts and 3 known, the
        // first surplus part that holds a value is reported and ends the loop, while empty ones
        // pass.
        for (int m = 0; m < std::max(parts, known); ++m) {
            if (m >= known) {
                if (!part(m).empty()) {
                    Add(FindingLevel::Element, kTooManyComponents,
                        Label(rule.tag, n + 1, 0, kComponentLabel) + " (composite " + element.id + ") has " +
                            std::to_string(parts) + " components; at most " + std::to_string(known) + " are allowed.",
                        n + 1, m + 1, element.id);
                    break;
                }
                continue;
            }
            CheckValue(element.components[static_cast<std::size_t>(m)], m < parts ? part(m) : std::string_view(), n + 1,
                       m + 1);
        }
    });
    // Covers the elements after the segment's last one: with 3 present and 5 defined, elements 4
    // and 5 are tested.
    for (std::size_t n = count; n < defined; ++n) {
        const ElementRule &element = rule.elements[n];
        if (element.mandatory) {
            Add(FindingLevel::Element, kRequiredElementMissing,
                Label(rule.tag, static_cast<int>(n) + 1, 0, kComponentLabel) + " " + element.name + " (" +
                    (element.components.empty() ? "element " : "composite ") + element.id +
                    ") is mandatory and missing.",
                static_cast<int>(n) + 1, 0, element.id);
        }
    }
}

void X12StructureCheck::CheckValue(const ElementRule &rule, std::string_view raw, int element, int component) {
    // Declared out here because `raw` may come to point into it and is read until the end of the
    // method.
    std::string joined;
    // Line breaks inside a value are taken out before any check, so they neither count towards its
    // length nor spoil a date or code.
    if (raw.find_first_of("\r\n") != std::string_view::npos) {
        for (char c : raw) {
            if (c != '\r' && c != '\n')
                joined += c;
        }
        raw = joined;
    }
    const std::string_view value = raw;
    const std::string label =
        Label(tag, element, component, kComponentLabel) + (rule.name.empty() ? "" : " " + rule.name);
    if (value.empty()) {
        if (rule.mandatory) {
            Add(FindingLevel::Element, kRequiredElementMissing,
                label + " (element " + rule.id + ") is mandatory and missing.", element, component, rule.id);
        }
        return;
    }
    const auto lead = [&] { return label + " (element " + rule.id + ", type " + rule.type + "): " + Quoted(value); };
    if (rule.excluded) {
        Add(FindingLevel::Element, kExclusionViolated, lead() + " is not used in this guide.", element, component,
            rule.id);
        return;
    }
    const bool numeric = IsNumeric(rule.type), real = rule.type == "R";
    // A value of the wrong type gets this one finding; its length and code are not checked any
    // more.
    if ((numeric || real) && !IsNumber(value, real)) {
        Add(FindingLevel::Element, kInvalidCharacter, lead() + " is not a number.", element, component, rule.id);
        return;
    }
    if (rule.type == "DT" && !IsDate(value)) {
        Add(FindingLevel::Element, kInvalidDate, lead() + " is not a date.", element, component, rule.id);
        return;
    }
    if (rule.type == "TM" && !IsTime(value)) {
        Add(FindingLevel::Element, kInvalidTime, lead() + " is not a time.", element, component, rule.id);
        return;
    }
    // A number's sign and decimal point do not count towards its length.
    const auto length = numeric || real ? DigitCount(value) : static_cast<std::ptrdiff_t>(value.size());
    // A most length of 0: the guide sets none.
    CheckLengthAndCode(rule, value, length, rule.maxLength > 0, lead, {kTooLong, kTooShort, kInvalidCode}, element,
                       component);
}

std::string X12StructureCheck::Loop() const {
    // The first frame is the message itself, so a loop is open only from the second one on.
    return frames.size() > 1 ? frames.back().node->loop : std::string();
}

} // namespace nxst
