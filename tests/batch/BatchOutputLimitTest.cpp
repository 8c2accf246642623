#include "BatchTestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

//! An EDIFACT interchange of one header segment of `columns` elements of 30 bytes and `rows` key segments: each
//! row shows every header value (new fields repeat the nearest value), so the output grows with rows times columns.
std::string WideAndLong(int columns, int rows) {
    std::string text = "UNB+UNOC:3+WIDESENDER+RECEIVER+240101:1200+1'UNH+1+ORDERS:D:01B:UN'HDR";
    for (int c = 0; c < columns; ++c)
        text += "+" + std::string(29, 'v') + (c % 3 == 0 ? "\"" : "<");
    text += "'";
    for (int r = 0; r < rows; ++r)
        text += "KEY+" + std::to_string(r) + "'";
    return text + "UNT+" + std::to_string(rows + 3) + "+1'UNZ+1+1'";
}

std::uintmax_t SizeOf(const std::string &path) {
    return std::filesystem::file_size(path);
}

} // namespace

// A run writes at most its output factor (256 unless -max-output= says otherwise) times the input's size and 16 MiB
// more. A table past that is refused before the output is opened, with the bytes it would have and the limit; an
// earlier output stays. The bytes told are exactly those a run with a raised limit writes, in every layout;
// -max-output=0 lifts the limit.
TEST(BatchOutputLimit, OutputPastTheLimitIsRefusedBeforeItIsWritten) {
    BatchHome home;
    const std::string input = home / "wide.edi";
    std::ofstream(input, std::ios::binary) << WideAndLong(500, 2000);
    const std::uintmax_t inputBytes = SizeOf(input);
    const std::string output = home / "out.csv";
    for (const char *layout : {"-csv2", "-xml", "-csv3", ""}) {
        SCOPED_TRACE(layout);
        std::ofstream(output, std::ios::binary) << "the earlier output";
        const BatchResult refused = home.Run({"-input=" + input, "-output=" + output, layout});
        EXPECT_EQ(refused.exitCode, 1);
        const std::string start = "\nERROR: The output would have ";
        const std::size_t at = refused.console.find(start);
        ASSERT_NE(at, std::string::npos) << refused.console;
        const std::string told =
            refused.console.substr(at + start.size(), refused.console.find(' ', at + start.size()) - at - start.size());
        const std::uintmax_t limit = 256 * inputBytes + (16 << 20);
        EXPECT_NE(refused.console.find(" bytes, more than the " + std::to_string(limit) +
                                       " bytes allowed for this input (256 times its " + std::to_string(inputBytes) +
                                       " bytes, and 16777216 more); a larger output factor allows more.\n"),
                  std::string::npos)
            << refused.console;
        EXPECT_EQ(TempFolder::Read(output), "the earlier output");
        for (const auto &entry : std::filesystem::directory_iterator(home.Path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".out.csv")) << entry.path();

        // A factor large enough writes the same bytes as no limit at all.
        std::vector<std::string> raisedBy = {"-max-output=0"};
        if (*layout == '\0')
            raisedBy.push_back("-max-output=100000");
        for (const std::string &raised : raisedBy) {
            const BatchResult written = home.Run({"-input=" + input, "-output=" + output, layout, raised});
            ASSERT_EQ(written.exitCode, 0) << raised << written.console.substr(0, 2000);
            EXPECT_EQ(std::to_string(SizeOf(output)), told) << raised;
        }
    }
}

// Real interchanges stay far below the default limit: the development corpus and the examples, in the largest
// layout (XML) with every switch that adds columns, write at most about 100 times their size, and together with the
// allowance nothing near it.
TEST(BatchOutputLimit, RealInterchangesStayFarBelowTheDefault) {
    BatchHome home;
    std::vector<std::string> inputs;
    for (const char *folder : {PARVOLIN_SOURCE_DIR "/examples", PARVOLIN_FIXTURES "/corpus"}) {
        for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == ".edi")
                inputs.push_back(entry.path().string());
        }
    }
    ASSERT_GE(inputs.size(), 2u);
    const std::string output = home / "out.xml";
    for (const std::string &input : inputs) {
        const BatchResult result =
            home.Run({"-input=" + input, "-output=" + output, "-xml", "-qualifiers", "-envelope", "-repeats"});
        ASSERT_EQ(result.exitCode, 0) << input << result.console.substr(0, 2000);
        EXPECT_LE(SizeOf(output), 128 * SizeOf(input)) << input;
    }
}

// -max-output= takes a whole number; anything else ends the program before the run.
TEST(BatchOutputLimit, FactorMustBeAWholeNumber) {
    BatchHome home;
    for (const char *value : {"-max-output=ten", "-max-output=-1", "-max-output=1.5", "-max-output=1234567890"}) {
        const BatchResult result = home.Run({"-input=in.edi", "-output=out.csv", value});
        EXPECT_EQ(result.exitCode, 1) << value;
        EXPECT_NE(result.console.find("ERROR: -max-output= takes a whole number of times the input's size, such as "
                                      "-max-output=1000, or -max-output=0 for no limit\n"),
                  std::string::npos)
            << value << result.console;
    }
}
