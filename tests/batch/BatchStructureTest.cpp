#include "BatchTestSupport.h"

#include "engine/run/FindingsReport.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

//! The per-user folder with the dictionary the build converts from data/, which holds the structures.
class BatchStructure : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            nxsl::ProvisionUserFolder(home.UserFolder(), std::string(PARVOLIN_BUILT_DICTIONARY)).dictionaryCopied);
    }

    //! The console lines after the start line and before the transfer's summary line ("Map: ...").
    static std::vector<std::string> Findings(const std::string &console) {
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

    BatchHome home{false};
};

// An ORDERS with a segment its directory does not define, a quantity that is no number and a UNT that counts
// one segment too few: with -structure and -validate the structure and envelope findings are printed in file
// order before the table is written, the findings file holds the same findings as CSV, and the completed run
// ends with exit code 2.
TEST_F(BatchStructure, PrintsAndWritesFindingsInFileOrder) {
    const std::string findings = home / "findings.csv";
    const BatchResult result =
        home.Run({"-input=" + Fixture("edifact/structure/orders-faults.edi"), "-output=" + (home / "out.csv"),
                  "-structure", "-validate", "-findings=" + findings});
    EXPECT_EQ(result.exitCode, 2) << result.console;
    EXPECT_EQ(Findings(result.console),
              (std::vector<std::string>{
                  " Validation Error: Segment ZZZ is not defined in directory D.96A. ZZZ+1",
                  " Validation Error: QTY01:02 (element 6060, type n..15): \"a,bc\" is not a number. QTY+21:a,bc",
                  " Validation Error: Segment count is wrong. UNT+27+1"}));
    EXPECT_NE(result.console.find("\nCOMPLETE\n"), std::string::npos) << result.console;
    EXPECT_EQ(TempFolder::Read(findings),
              "severity,level,code,interchange,group,message,position,tag,loop,element,component,repetition,"
              "reference,line,offset,text\r\n"
              "Error,segment,15,ORD000117,,1,4,ZZZ,,,,,,6,154,Segment ZZZ is not defined in directory D.96A.\r\n"
              "Error,element,37,ORD000117,,1,12,QTY,SG25,1,2,1,6060,14,411,\"QTY01:02 (element 6060, type n..15): "
              "\"\"a,bc\"\" is not a number.\"\r\n"
              "Error,segment,,,,,,UNT,,,,,,30,714,Segment count is wrong.\r\n");
}

// The examples give no finding: exit code 0 and a findings file of the header alone. An X12 850, for which the
// dictionary holds no structure, gets one Info finding, which leaves the exit code 0. Without -structure an
// error found by -validate leaves it 0 as well.
TEST_F(BatchStructure, ExitCodeTwoOnlyForAnErrorWithTheStructureCheck) {
    const std::string findings = home / "findings.csv";
    const std::string examples = std::string(PARVOLIN_SOURCE_DIR) + "/examples/";
    BatchResult result = home.Run({"-input=" + examples + "edifact-orders.edi", "-output=" + (home / "out.csv"),
                                   "-structure", "-findings=" + findings});
    EXPECT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(Findings(result.console), std::vector<std::string>{});
    EXPECT_EQ(TempFolder::Read(findings), std::string(nxedi::FindingsReport::kHeader) + "\r\n");

    result =
        home.Run({"-input=" + examples + "x12-850-purchase-order.edi", "-output=" + (home / "out.csv"), "-structure"});
    EXPECT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(Findings(result.console),
              std::vector<std::string>{
                  " Validation Info: No structure for 850 004010; its segments were not checked. ST*850*0001"});

    result = home.Run(
        {"-input=" + Fixture("edifact/structure/orders-faults.edi"), "-output=" + (home / "out.csv"), "-validate"});
    EXPECT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(Findings(result.console),
              std::vector<std::string>{" Validation Error: Segment count is wrong. UNT+27+1"});
}

// The findings file is written while the input is read: one that names the input, the output or a database is
// refused before anything is read, and the file it names is left as it was.
TEST_F(BatchStructure, AFindingsFileThatNamesAnotherFileIsRefused) {
    const std::string input = home / "in.edi";
    { std::ofstream(input, std::ios::binary) << TempFolder::Read(Fixture("edifact/structure/orders-faults.edi")); }
    const std::string before = TempFolder::Read(input);
    const std::string output = home / "out.csv";
    for (const std::string &findings : {input, output, home.UserFolder() + "/edid.db"}) {
        const BatchResult result =
            home.Run({"-input=" + input, "-output=" + output, "-structure", "-findings=" + findings});
        EXPECT_EQ(result.exitCode, 1) << findings;
        EXPECT_NE(result.console.find(std::string("ERROR: ") + nxedi::FindingsReport::kFindingsProtected),
                  std::string::npos)
            << result.console;
    }
    EXPECT_EQ(TempFolder::Read(input), before);
}

// A folder call counts each file's structure errors on its line and ends with exit code 2 when some file has an
// error and none failed; without -structure the same folder ends with 0. One findings file cannot take the
// findings of many runs: -findings= with a folder is refused before anything is translated.
TEST_F(BatchStructure, FolderCallCountsErrorsAndRefusesOneFindingsFile) {
    const std::string in = home / "in";
    std::filesystem::create_directories(in);
    std::filesystem::copy_file(Fixture("edifact/structure/orders-faults.edi"), in + "/faults.edi");
    std::filesystem::copy_file(std::string(PARVOLIN_SOURCE_DIR) + "/examples/edifact-orders.edi", in + "/clean.edi");
    BatchResult result = home.Run({"-input=" + in, "-output=" + (home / "out"), "-structure"});
    EXPECT_EQ(result.exitCode, 2) << result.console;
    EXPECT_NE(result.console.find("records, 0 findings,"), std::string::npos) << result.console;
    EXPECT_NE(result.console.find("records, 2 findings,"), std::string::npos) << result.console;
    result = home.Run({"-input=" + in, "-output=" + (home / "out2")});
    EXPECT_EQ(result.exitCode, 0) << result.console;

    result = home.Run({"-input=" + in, "-output=" + (home / "out3"), "-structure", "-findings=" + (home / "f.csv")});
    EXPECT_EQ(result.exitCode, 1) << result.console;
    EXPECT_NE(result.console.find("ERROR: -findings= names one file for one run"), std::string::npos)
        << result.console;
    EXPECT_FALSE(std::filesystem::exists(home / "out3"));
    EXPECT_FALSE(std::filesystem::exists(home / "f.csv"));
}

} // namespace
