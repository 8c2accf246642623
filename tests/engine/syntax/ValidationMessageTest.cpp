#include "ValidationTestSupport.h"

#include "storage/ExceptionEdi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using nxedi::ValidationMessage;
using nxedi::ValidationSeverity;

namespace {

// A finding prints as its severity's prefix, its text, ". " and the segment text; a finding about the whole
// interchange therefore ends in ". ", and a severity outside the three has no prefix.
TEST(ValidationMessageFormat, PrefixTextAndSegment) {
    const struct {
        ValidationSeverity severity;
        const char *segment;
        const char *line;
    } cases[] = {
        {ValidationSeverity::Error, "SE*4*0001", " Validation Error: Found. SE*4*0001"},
        {ValidationSeverity::Error, "", " Validation Error: Found. "},
        {ValidationSeverity::Warning, "UNT+4+1", " Validation Warning: Found. UNT+4+1"},
        {ValidationSeverity::Info, "", " Validation Info: Found. "},
        {static_cast<ValidationSeverity>(7), "GE*1*1", "Found. GE*1*1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ValidationMessage(c.severity, "Found", c.segment, 3).Format(), c.line);
}

// Every interchange of the fixtures corpus goes through validation without failing. Files in a "validation"
// or "fuzz" folder, and the few listed below, are malformed on purpose and checked by their own tests; the
// development corpus under corpus/ is others' files as they wrote them, envelope faults included; every other
// file that loads is a well-formed interchange and has no finding.
TEST(EnvelopeCorpus, WellFormedFilesHaveNoFindings) {
    namespace fs = std::filesystem;
    const std::set<std::string> malformed = {
        "x12/batch/po850-bad-envelope.edi",    // the batch runner's -validate case
        "edifact/structure/orders-faults.edi", // the batch runner's -structure case
    };
    int wellFormed = 0;
    for (const auto &entry : fs::recursive_directory_iterator(PARVOLIN_FIXTURES)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".edi")
            continue;
        const std::string relative = fs::relative(entry.path(), PARVOLIN_FIXTURES).generic_string();
        std::unique_ptr<nxedi::EdiDocument> document;
        try {
            document = parvolin::test::ParseText(parvolin::test::ReadFixture(relative));
        } catch (const nxedi::ExceptionEdi &) {
            continue;
        }
        const std::vector<std::string> lines = parvolin::test::FindingLines(*document);
        const std::string folder = entry.path().parent_path().filename().string();
        if (folder == "validation" || folder == "fuzz" || relative.starts_with("corpus/") ||
            malformed.count(relative) > 0)
            continue;
        EXPECT_EQ(lines, std::vector<std::string>{}) << relative;
        ++wellFormed;
    }
    EXPECT_GE(wellFormed, 5);
}

} // namespace
