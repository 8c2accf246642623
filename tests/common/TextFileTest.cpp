#include "common/TextFile.h"

#include "common/ExceptionCo.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nxco::ExceptionCo;
using nxco::TextFile;

namespace {

std::vector<std::string> ReadAll(const std::string &path) {
    TextFile file;
    file.OpenRead(path);
    std::vector<std::string> lines;
    std::string line;
    while (file.ReadLine(line))
        lines.push_back(line);
    return lines;
}

} // namespace

// Lines end at LF, with a CR before it dropped. The end of the file is noticed only by a read that finds nothing,
// so a file ending in a line break, and an empty file, give one more empty line.
TEST(TextFileRead, Lines) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"x\r\ny\r\n", {"x", "y", ""}},
        {"x\ny", {"x", "y"}},
        {"x\n\ny\n", {"x", "", "y", ""}},
        {"", {""}},
        {"a\r\r\n", {"a\r", ""}},
        {"a\rb\n", {"a\rb", ""}},
        {std::string(5000, 'L') + "\nz", {std::string(5000, 'L'), "z"}}, // long lines are kept whole
    };
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 20));
        EXPECT_EQ(ReadAll(temp.Write("in.txt", c.bytes)), c.lines);
    }
}

TEST(TextFileRead, NothingToReadGivesFalse) {
    TextFile file;
    std::string line = "kept";
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_EQ(line, "kept");
}

// Opening fails with an empty message when the path cannot be read or written.
TEST(TextFileOpen, FailuresThrowWithAnEmptyMessage) {
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::string cases[] = {temp / "missing.txt", temp.Path()};
    for (const std::string &path : cases) {
        SCOPED_TRACE(path);
        TextFile file;
        try {
            file.OpenRead(path);
            ADD_FAILURE() << "OpenRead did not throw";
        } catch (const ExceptionCo &e) {
            EXPECT_EQ(e.GetString(), "");
        }
    }
    TextFile file;
    try {
        file.OpenWrite(temp / "missing/out.txt");
        ADD_FAILURE() << "OpenWrite did not throw";
    } catch (const ExceptionCo &e) {
        EXPECT_EQ(e.GetString(), "");
    }
}

// Written lines end in CR LF and bytes are written as given; opening for writing empties an existing file.
TEST(TextFileWrite, ExactBytes) {
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::string path = temp.Write("out.txt", "old content that must go");
    {
        TextFile file;
        file.OpenWrite(path);
        file.Write("a\n");
        file.WriteLine("b");
        file.WriteLine("c", "d");
        file.WriteLine("e", "f", "g");
        file.WriteLine("");
        file.Close();
        EXPECT_EQ(TempFolder::Read(path), "a\nb\r\ncd\r\nefg\r\n\r\n");
    }
    {
        TextFile file;
        file.OpenWrite(path);
        file.Write("tail");
    } // the destructor closes and flushes
    EXPECT_EQ(TempFolder::Read(path), "tail");
}

TEST(TextFileWrite, ReadAndWriteOnOneObject) {
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    TextFile file;
    file.OpenRead(temp.Write("in.txt", "line\r\n"));
    file.OpenWrite(temp / "out.txt");
    std::string line;
    ASSERT_TRUE(file.ReadLine(line));
    file.WriteLine(line, "!");
    file.Close();
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_EQ(TempFolder::Read(temp / "out.txt"), "line!\r\n");
}

// Writing to a file that is not open for writing is a failure, not a crash.
TEST(TextFileWrite, WritingWhenClosedThrows) {
    TextFile file;
    EXPECT_THROW(file.Write("x"), ExceptionCo);
    EXPECT_THROW(file.WriteLine("x"), ExceptionCo);
    EXPECT_THROW(file.WriteLine("x", "y", "z"), ExceptionCo);
}
