#include "BatchTestSupport.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

//! The console lines after the start line and before the transfer's summary line ("Map: ...").
std::vector<std::string> LinesBeforeSummary(const std::string &console) {
    std::vector<std::string> lines;
    std::istringstream in(console);
    bool started = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Map: ", 0) == 0)
            break;
        if (started)
            lines.push_back(line);
        started |= line.rfind("Processing started at: ", 0) == 0;
    }
    return lines;
}

// With -validate every envelope finding is printed between the start line and the translation, one line each,
// and the file is still translated: exit code 0, an output file, "COMPLETE". This EDIFACT ORDERS writes its
// preparation date with the century (20240102), which is valid; its UNT counts 9 segments where there are 6,
// and the file ends without a UNZ, so the last line ends in ". ".
TEST(BatchValidate, PrintsFindingsAndCompletes) {
    BatchHome home;
    const std::string output = home / "out.csv";
    const BatchResult result =
        home.Run({"-input=" + Fixture("edifact/validation/orders-cut-short.edi"), "-output=" + output, "-validate"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(LinesBeforeSummary(result.console),
              (std::vector<std::string>{" Validation Error: Segment count is wrong. UNT+9+1",
                                        " Validation Error: Missing UNZ segment as last segment. "}));
    EXPECT_NE(result.console.find("\nCOMPLETE\n"), std::string::npos) << result.console;
    EXPECT_FALSE(TempFolder::Read(output).empty());

    // Without the switch nothing is checked.
    BatchHome plain;
    const BatchResult unchecked =
        plain.Run({"-input=" + Fixture("edifact/validation/orders-cut-short.edi"), "-output=" + (plain / "out.csv")});
    EXPECT_EQ(unchecked.exitCode, 0);
    EXPECT_EQ(LinesBeforeSummary(unchecked.console), std::vector<std::string>{});
}

} // namespace
