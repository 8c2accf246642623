#include "BatchTestSupport.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

//! An EDIFACT interchange of a header segment of `columns` elements of 30 bytes and `rows` key segments, the header
//! again after every `every` of them: each row shows every header value (new fields repeat the nearest value), so
//! the output grows with rows times columns.
std::string WideAndLong(int columns, int rows, int every = INT32_MAX) {
    std::string header = "HDR";
    for (int c = 0; c < columns; ++c)
        header += "+" + std::string(29, 'v') + (c % 3 == 0 ? "\"" : "<");
    header += "'";
    std::string text = "UNB+UNOC:3+WIDESENDER+RECEIVER+240101:1200+1'UNH+1+ORDERS:D:01B:UN'" + header;
    int segments = 3;
    for (int r = 0; r < rows; ++r) {
        if (r > 0 && r % every == 0) {
            text += header;
            ++segments;
        }
        text += "KEY+" + std::to_string(r) + "'";
        ++segments;
    }
    return text + "UNT+" + std::to_string(segments) + "+1'UNZ+1+1'";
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

// A run first bounds its output's bytes without reading most values and counts them only where the bound passes
// the limit; the count decides. Most cells of this table show a header value after the first, which the bound
// takes at two bytes a byte in CSV and eight in XML: with the least factor whose limit holds the output, the
// bound passes the limit by far and the output is written all the same; with the next smaller one, whose limit
// lies less than the input's size below the output, it is refused with its bytes.
TEST(BatchOutputLimit, OutputWithinTheLimitIsWrittenOneByteMoreIsNot) {
    BatchHome home;
    const std::string input = home / "wide.edi";
    std::ofstream(input, std::ios::binary) << WideAndLong(500, 2000, 50);
    const std::uintmax_t inputBytes = SizeOf(input);
    const std::string output = home / "out";
    for (const char *layout : {"", "-xml"}) {
        SCOPED_TRACE(layout);
        ASSERT_EQ(home.Run({"-input=" + input, "-output=" + output, layout, "-max-output=0"}).exitCode, 0);
        const std::uintmax_t bytes = SizeOf(output);
        ASSERT_GT(bytes, std::uintmax_t{16} << 20);
        const std::uintmax_t factor = (bytes - (std::uintmax_t{16} << 20) + inputBytes - 1) / inputBytes;
        std::filesystem::remove(output);
        const BatchResult written =
            home.Run({"-input=" + input, "-output=" + output, layout, "-max-output=" + std::to_string(factor)});
        EXPECT_EQ(written.exitCode, 0) << written.console.substr(0, 2000);
        EXPECT_EQ(SizeOf(output), bytes);
        std::filesystem::remove(output);
        const BatchResult refused =
            home.Run({"-input=" + input, "-output=" + output, layout, "-max-output=" + std::to_string(factor - 1)});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.console.find("\nERROR: The output would have " + std::to_string(bytes) + " bytes, "),
                  std::string::npos)
            << refused.console;
        EXPECT_FALSE(std::filesystem::exists(output));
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
