// Any bytes either load as an interchange or fail with the reader's exception; a loaded document's tokens
// stay inside the bytes, are the same when split in parts at once, and every cursor read stays inside its
// segment. Envelope validation of a loaded
// document never throws and prints every finding.
#include "FuzzDocument.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/SegmentCursor.h"
#include "engine/syntax/ValidationMessageList.h"
#include "storage/ExceptionEdi.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    nxedi::EdiDocument document;
    if (!LoadFuzzDocument(document, data, size))
        return 0;
    const int length = document.Bytes().GetLength();
    for (int i = 0; i < document.GetTokenCount(); ++i) {
        const nxedi::EdiToken token = document.GetToken(i);
        if (token.start < 0 || token.start > token.end || token.end > length)
            std::abort();
        if (token.kind == nxedi::EdiTokenKind::Segment && document.GetTokenKind(i + 1) != nxedi::EdiTokenKind::Tag)
            std::abort();
    }
    // A value the table takes as written is found again from its start alone.
    for (int i = 0; i < document.GetTokenCount(); ++i) {
        const nxedi::EdiTokenKind kind = document.GetTokenKind(i);
        const bool value =
            kind == nxedi::EdiTokenKind::SubElement ||
            (kind == nxedi::EdiTokenKind::Element && document.GetTokenKind(i + 1) != nxedi::EdiTokenKind::SubElement);
        const std::string_view view = document.GetTokenView(i);
        const char release = document.GetReleaseCharacter();
        // The table takes no value as written from a file with NUL bytes (X12 reads NUL as a release character).
        if (!value || document.HasLineBreaksInSegments() || document.HasNulBytes() ||
            (release != '\0' && view.find(release) != std::string_view::npos))
            continue;
        const std::uint32_t start = document.GetTokenStart(i);
        if (document.IsValueAt(start, view.size()) && document.ValueAt(start) != view)
            std::abort();
    }
    // Split again in parts at once, from wherever the input's first two bytes say: the same tokens.
    {
        nxedi::EdiDocument parts;
        LoadFuzzDocument(parts, data, size);
        std::vector<std::size_t> starts;
        for (std::size_t b = 0; b < std::min<std::size_t>(size, 2); ++b)
            starts.push_back(static_cast<std::size_t>(data[b]) * static_cast<std::size_t>(length) / 256 + 1);
        std::sort(starts.begin(), starts.end());
        parts.Parse(starts);
        if (parts.GetTokenCount() != document.GetTokenCount() ||
            parts.GetSegmentCount() != document.GetSegmentCount() ||
            parts.HasLineBreaksInSegments() != document.HasLineBreaksInSegments())
            std::abort();
        for (int i = 0; i < document.GetTokenCount(); ++i) {
            const nxedi::EdiToken one = document.GetToken(i);
            const nxedi::EdiToken two = parts.GetToken(i);
            if (one.kind != two.kind || one.start != two.start || one.end != two.end ||
                document.EmptyRepeats(i) != parts.EmptyRepeats(i) ||
                document.ValueAt(static_cast<std::uint32_t>(one.start)) !=
                    parts.ValueAt(static_cast<std::uint32_t>(two.start)))
                std::abort();
        }
    }
    auto cursor = document.GetCursor();
    std::size_t seen = 0;
    while (cursor.Next()) {
        // One pass over the elements sees what the positional reads see.
        cursor.ForEachElement([&](int n, int token, int components, const nxedi::SegmentCursor::ElementText &text) {
            if (token != cursor.GetElementToken(n) || components != cursor.GetSubElementCount(n) ||
                text.Whole() != cursor.GetElementView(n))
                std::abort();
            for (int m = 0; m < components; ++m) {
                if (text.Component(m) != cursor.GetSubElementView(n, m))
                    std::abort();
            }
        });
        seen += cursor.GetTag().size() + cursor.GetText().size();
        for (int n = 0; n < cursor.GetElementCount(); ++n) {
            seen += cursor.GetElement(n).size();
            for (int m = 0; m < cursor.GetSubElementCount(n); ++m)
                seen += cursor.GetSubElement(n, m).size();
        }
    }
    seen += document.GetIdentity().size();
    nxedi::ValidationMessageList findings;
    document.Validate(findings);
    for (const nxedi::ValidationMessage &finding : findings) {
        if (finding.GetSeverity() != nxedi::ValidationSeverity::Error || finding.GetSegmentIndex() < 0 ||
            finding.GetSegmentIndex() >= document.GetTokenCount() ||
            document.GetTokenKind(finding.GetSegmentIndex()) != nxedi::EdiTokenKind::Segment)
            std::abort();
        seen += finding.Format().size();
    }
    return seen == static_cast<std::size_t>(-1);
}
