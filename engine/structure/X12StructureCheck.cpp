#include "engine/structure/X12StructureCheck.h"

#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/SegmentCursor.h"

#include <algorithm>

namespace nxst {

namespace {

// The AK304/IK304 segment syntax error code "unrecognized segment ID" is no answer to a set that has no
// structure; the acknowledgment codes of the set level are left to the acknowledgments. 0: no code.
constexpr int kNoCode = 0;

} // namespace

void X12StructureCheck::Check(const nxedi::EdiDocument &document) {
    std::string interchange, group, version;
    std::int64_t line = 1;
    std::uint64_t counted = 0;
    const char *data = document.Bytes().Data();
    nxedi::SegmentCursor cursor = document.GetCursor();
    while (cursor.Next()) {
        // The tag where it lies: these three never hold a line break in a file the reader split.
        const std::string_view tag = document.GetTokenView(cursor.GetIndex() + 1);
        if (tag.size() < 2 || tag.size() > 3)
            continue;
        if (tag == "ISA") {
            interchange = cursor.GetElement(12);
        } else if (tag == "GS") {
            group = cursor.GetElement(5);
            version = cursor.GetElement(7);
        } else if (tag == "ST") {
            const std::uint64_t offset = document.GetTokenStart(cursor.GetIndex() + 1);
            line += std::count(data + counted, data + std::max(counted, offset), '\n');
            counted = std::max(counted, offset);
            const std::string guide = cursor.GetElementCount() > 2 ? cursor.GetElement(2) : std::string();
            Finding finding;
            finding.severity = nxedi::ValidationSeverity::Info;
            finding.level = FindingLevel::Message;
            finding.code = kNoCode;
            finding.interchange = interchange;
            finding.group = group;
            finding.message = cursor.GetElement(1);
            finding.position = 1;
            finding.tag = std::string(tag);
            finding.line = line;
            finding.offset = offset;
            finding.text = "No structure for " + cursor.GetElement(0) + " " + (guide.empty() ? version : guide) +
                           "; its segments were not checked.";
            finding.segmentText = cursor.GetText();
            report(finding);
        }
    }
}

} // namespace nxst
