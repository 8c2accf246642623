#pragma once

#include "EdiTestSupport.h"

#include "engine/syntax/ValidationMessageList.h"

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace parvolin::test {

//! Every envelope finding of `document` as its printable line.
inline std::vector<std::string> FindingLines(const nxedi::EdiDocument &document) {
    nxedi::ValidationMessageList list;
    document.Validate(list);
    std::vector<std::string> lines;
    for (const nxedi::ValidationMessage &message : list)
        lines.push_back(message.Format());
    return lines;
}

//! The line of an error finding about `segment` (empty: about the interchange as a whole).
inline std::string ErrorLine(const std::string &text, const std::string &segment = {}) {
    std::string line = " Validation Error: ";
    line += text;
    line += ". ";
    line += segment;
    return line;
}

//! The bytes of a file of the fixtures folder; empty when it cannot be read.
inline std::string ReadFixture(const std::string &relative) {
    std::ifstream in(std::string(PARVOLIN_FIXTURES) + "/" + relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

//! One finding expected from an edited interchange: its text and the position of its segment in the edited
//! segment list, -1 for a finding about the interchange as a whole.
struct Finding {
    std::string text;
    int segment;
};

//! A well-formed interchange with some of its segments replaced, and the findings that must follow.
struct EnvelopeCase {
    const char *name;
    const std::vector<std::string> *segments;       //!< the well-formed interchange, one segment per entry
    std::vector<std::pair<int, std::string>> edits; //!< (position, new segment text)
    std::vector<Finding> findings;
};

//! The case's segments after its edits.
inline std::vector<std::string> EditedSegments(const EnvelopeCase &c) {
    std::vector<std::string> segments = *c.segments;
    for (const auto &[position, text] : c.edits)
        segments.at(static_cast<std::size_t>(position)) = text;
    return segments;
}

//! The lines the case's findings print, in order.
inline std::vector<std::string> ExpectedLines(const EnvelopeCase &c) {
    const std::vector<std::string> segments = EditedSegments(c);
    std::vector<std::string> lines;
    for (const Finding &finding : c.findings)
        lines.push_back(ErrorLine(finding.text, finding.segment < 0
                                                    ? std::string()
                                                    : segments.at(static_cast<std::size_t>(finding.segment))));
    return lines;
}

//! The segments each followed by `terminator`.
inline std::string Terminated(const std::vector<std::string> &segments, char terminator) {
    std::string text;
    for (const std::string &segment : segments) {
        text += segment;
        text += terminator;
    }
    return text;
}

} // namespace parvolin::test
