#include "EdiTestSupport.h"

#include "engine/syntax/EdiFileReader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using nxedi::EdiFileReader;
using parvolin::test::Tags;

// A file that is not a regular file is read to its end in chunks.
TEST(FileReader, ReadsFromAPipe) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text = "UNB+UNOC:3+S'UNH+1+ORDERS'UNZ+1'";
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fds[1]);
    const std::string path = "/proc/self/fd/" + std::to_string(fds[0]);
    auto document = EdiFileReader().Read(path.c_str());
    close(fds[0]);
    EXPECT_EQ(Tags(*document), (std::vector<std::string>{"UNB", "UNH", "UNZ"}));
}

} // namespace
