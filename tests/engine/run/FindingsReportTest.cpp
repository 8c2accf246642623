#include "engine/run/FindingsReport.h"

#include <gtest/gtest.h>

namespace {

// Nothing a finding's text holds can break its line of the findings file: commas and quotes are quoted, line
// breaks and other control characters become blanks, bytes that are no UTF-8 (a Latin-1 interchange) are read
// as Latin-1. Positions of 0 are empty cells; the offset is written for every finding about a segment.
TEST(FindingsReport, CsvLineKeepsToItsCells) {
    nxst::Finding finding;
    finding.level = nxst::FindingLevel::Element;
    finding.code = 37;
    finding.interchange = "A,1";
    finding.message = "M\"1";
    finding.position = 3;
    finding.tag = "FTX";
    finding.element = 4;
    finding.component = 1;
    finding.repetition = 1;
    finding.reference = "4440";
    finding.line = 7;
    finding.offset = 0;
    finding.text = "x\r\ny\t\"z\" \xE9 \xC3\xA9";
    finding.segmentText = "FTX+AAI";
    EXPECT_EQ(nxedi::FindingsReport::CsvLine(finding),
              "Error,element,37,\"A,1\",,\"M\"\"1\",3,FTX,,4,1,1,4440,7,0,\"x  y \"\"z\"\" \xC3\xA9 \xC3\xA9\"");

    nxst::Finding interchange;
    interchange.severity = nxedi::ValidationSeverity::Warning;
    interchange.level = nxst::FindingLevel::Interchange;
    interchange.text = "Missing UNZ segment as last segment.";
    EXPECT_EQ(nxedi::FindingsReport::CsvLine(interchange),
              "Warning,interchange,,,,,,,,,,,,,,Missing UNZ segment as last segment.");
}

} // namespace
