/*
 * Holds the parts of a structure check that do not depend on the standard: locating the current
 * segment, closing groups on the frame stack and building findings. Locate sets the tag and
 * position that Add later copies into each finding, so it has to run before anything is reported
 * about a segment. Closing a frame reports its unused mandatory lines through ReportMissingLine,
 * which a derived check supplies.
 */
#include "engine/structure/StructureWalk.h"

#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/SegmentCursor.h"

#include <algorithm>
#include <cctype>

namespace nxst {

namespace {

//! The longest part of a value that a finding's text quotes.
constexpr std::size_t kQuoted = 70;

std::string TwoDigits(int n) {
    std::string text = std::to_string(n);
    if (text.size() < 2)
        text.insert(text.begin(), '0');
    return text;
}

} // namespace

void StructureWalk::Locate(const nxedi::EdiDocument &document, const nxedi::SegmentCursor &cursor,
                           std::uint64_t &counted) {
    const std::string_view view = document.GetTokenView(cursor.GetIndex() + 1);
    // The tag token is copied directly unless it contains line breaks; then the cursor's version
    // is used.
    if (view.find_first_of("\r\n") == std::string_view::npos)
        tag.assign(view);
    else
        tag = cursor.GetTag();
    key = TagKey(tag);
    offset = document.GetTokenStart(cursor.GetIndex() + 1);
    const char *data = document.Bytes().Data();
    // Only the bytes since the last call are scanned. If `offset` lies before `counted`, the range
    // is empty and no break is counted twice.
    line += std::count(data + counted, data + std::max(counted, offset), '\n');
    counted = std::max(counted, offset);
}

void StructureWalk::CloseAbove(std::size_t level) {
    while (frames.size() > level + 1) {
        const Frame &frame = frames.back();
        // A line already used is satisfied, so the search starts after it: at 2 with one use it
        // starts at 3, with none at 2. The report precedes the pop because it needs the frame, and
        // inner groups close before outer ones.
        ReportMissing(frame, frame.uses > 0 ? frame.at + 1 : frame.at, frame.node->children.size());
        frames.pop_back();
    }
}

void StructureWalk::CloseMessage() {
    if (structure != nullptr && !frames.empty()) {
        CloseAbove(0);
        // CloseAbove(0) leaves the root frame standing, so its remaining lines are reported here.
        ReportMissing(frames.front(), frames.front().uses > 0 ? frames.front().at + 1 : frames.front().at,
                      frames.front().node->children.size());
    }
    frames.clear();
    structure = nullptr;
}

void StructureWalk::ReportMissing(const Frame &frame, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < frame.node->children.size(); ++k) {
        const TableNode &use = frame.node->children[k];
        if (use.mandatory)
            ReportMissingLine(use);
    }
}

bool StructureWalk::Earlier() const {
    for (const Frame &frame : frames) {
        // Includes the line each frame stands at, so a tag counts as earlier even when it is the
        // current line.
        for (std::size_t k = 0; k <= frame.at && k < frame.node->children.size(); ++k) {
            if (frame.node->children[k].tag == tag)
                return true;
        }
    }
    return false;
}

void StructureWalk::Add(FindingLevel level, int code, std::string text, int element, int component,
                        const std::string &reference, nxedi::ValidationSeverity severity) {
    Finding finding;
    finding.severity = severity;
    finding.level = level;
    finding.code = code;
    finding.interchange = interchange;
    finding.group = group;
    finding.message = message;
    finding.position = position;
    finding.tag = tag;
    finding.loop = Loop();
    finding.element = element;
    finding.component = component;
    finding.repetition = element > 0 ? 1 : 0;
    finding.reference = reference;
    finding.line = line;
    finding.offset = offset;
    finding.text = std::move(text);
    if (current != nullptr)
        finding.segmentText = current->GetText();
    report(finding);
}

std::string StructureWalk::Label(const std::string &segment, int element, int component, char separator) {
    // "NM1" with element 1 gives "NM101"; component 2 with separator '-' makes it "NM101-02".
    std::string label = segment + TwoDigits(element);
    if (component > 0) {
        label += separator;
        label += TwoDigits(component);
    }
    return label;
}

std::string StructureWalk::Quoted(std::string_view value) {
    std::string text(1, '"');
    // Cuts by bytes: a value of 70 is quoted whole, one of 71 loses its last byte and gains "...".
    text.append(value.substr(0, kQuoted));
    if (value.size() > kQuoted)
        text += "...";
    text += '"';
    return text;
}

std::ptrdiff_t StructureWalk::DigitCount(std::string_view value) {
    // The cast matters because isdigit is undefined for negative values, which bytes above 127 can
    // be as plain char.
    return std::count_if(value.begin(), value.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

} // namespace nxst
