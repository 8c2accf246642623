#include "OutputAdapterTestSupport.h"

#include "engine/output/OutputFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>

namespace {

using outputtest::ReadFile;
using outputtest::ScratchDir;

// A large output takes disk blocks ahead of its writes. Once in place it holds exactly the bytes written, in pieces
// of every size, and no block past its end, whether it is new or replaces a file; one that is never put in place
// leaves nothing behind.
TEST(OutputFile, LargeOutputKeepsNoBlockPastItsEnd) {
    ScratchDir dir;
    const std::string path = dir.File("out.csv");
    for (const bool replacing : {false, true, true}) {
        std::string expected;
        {
            nxedi::OutputFile file(path.c_str());
            for (std::size_t size = 1, k = 0; expected.size() < (std::size_t(40) << 20); size = size * 3 + 7, ++k) {
                const std::string piece(std::min(size, std::size_t(5) << 20), static_cast<char>('a' + k % 26));
                ASSERT_TRUE(file.Write(piece.data(), piece.size()));
                expected += piece;
            }
            ASSERT_TRUE(file.Commit());
        }
        struct stat placed {};
        ASSERT_EQ(stat(path.c_str(), &placed), 0);
        EXPECT_EQ(static_cast<std::uint64_t>(placed.st_size), expected.size()) << "replacing " << replacing;
        // Blocks of 512 bytes, as the system counts them: at most a little more than the bytes.
        EXPECT_LE(static_cast<std::uint64_t>(placed.st_blocks) * 512, expected.size() + (std::uint64_t(1) << 20))
            << "replacing " << replacing;
        EXPECT_TRUE(ReadFile(path) == expected) << "replacing " << replacing;
    }

    const std::string discarded = dir.File("discarded.csv");
    {
        nxedi::OutputFile file(discarded.c_str());
        const std::string piece(std::size_t(3) << 20, 'x');
        for (int k = 0; k < 8; ++k)
            ASSERT_TRUE(file.Write(piece.data(), piece.size()));
    }
    EXPECT_FALSE(std::filesystem::exists(discarded));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

} // namespace
