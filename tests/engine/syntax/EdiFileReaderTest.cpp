#include "EdiTestSupport.h"

#include "common/ExceptionCo.h"
#include "common/TempFolder.h"
#include "engine/syntax/EdiFileReader.h"
#include "storage/ExceptionEdi.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <memory>
#include <unistd.h>

using nxedi::EdiDocument;
using nxedi::EdiFileReader;
using nxedi::EdiStandard;
using nxedi::ExceptionEdi;
using parvolin::test::Elements;
using parvolin::test::Tags;

namespace {

const std::string fixtures = PARVOLIN_FIXTURES;
const std::string unableToRead = "Unable to read  file.";
const std::string separatorMessage =
    "Invalid  file. Unable to detect message separators. Check User's Manual on invalid  files.";

std::string ReadFailure(const std::string &path) {
    try {
        EdiFileReader().Read(path.c_str());
    } catch (const ExceptionEdi &e) {
        return e.GetString();
    }
    return "loaded";
}

TEST(FileReader, ReadsX12WithLineBreaksAndGsInTheSender) {
    auto document = EdiFileReader().Read((fixtures + "/x12/reader/po850-crlf.edi").c_str());
    EXPECT_EQ(document->GetStandard(), EdiStandard::X12);
    EXPECT_EQ(document->GetSubElementSeparator(), '>');
    EXPECT_EQ(Tags(*document),
              (std::vector<std::string>{"ISA", "GS", "ST", "BEG", "N1", "PO1", "PO1", "CTT", "SE", "GE", "IEA"}));
    EXPECT_EQ(document->GetSegmentCount(), 11);
    auto cursor = document->GetCursor();
    for (int i = 0; i < 6; ++i)
        cursor.Next();
    EXPECT_EQ(cursor.GetSubElement(6, 1), "RED");
    EXPECT_EQ(document->GetIdentity(), "850 - ACMEGS");
}

TEST(FileReader, ReadsEdifactWithByteOrderMarkAndAdvice) {
    auto document = EdiFileReader().Read((fixtures + "/edifact/reader/orders-una-bom.edi").c_str());
    EXPECT_EQ(document->GetStandard(), EdiStandard::Edifact);
    const auto segments = Elements(*document);
    ASSERT_EQ(segments.size(), 11u);
    EXPECT_EQ(segments[0], "UNA");
    EXPECT_EQ(segments[3], "BGM|220|PO?+1001|9");
    EXPECT_EQ(document->GetIdentity(), "ORDERS:D:01B:UN:EAN010 - 5412345000013:14");
}

// Files that cannot be read: a missing file reads as empty, anything unreadable or too large is refused.
TEST(FileReader, Failures) {
    TempFolder folder;
    const std::string empty = folder.Path() + "/empty.edi";
    std::ofstream(empty).close();
    // Token offsets are 32-bit: a file of 2 GiB is refused before anything is read (a sparse file).
    const std::string huge = folder.Path() + "/huge.edi";
    {
        int fd = open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t(1) << 31), 0);
        close(fd);
    }
    EXPECT_EQ(ReadFailure(folder.Path() + "/missing.edi"), separatorMessage);
    EXPECT_EQ(ReadFailure(empty), separatorMessage);
    EXPECT_EQ(ReadFailure(folder.Path()), unableToRead); // a folder
    EXPECT_EQ(ReadFailure(huge), unableToRead);
}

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

TEST(ByteBuffer, FindStaysBelowTheLimit) {
    EdiDocument document;
    for (char c : std::string("xxISAyyGS"))
        document.AppendByte(c);
    const auto &bytes = document.Bytes();
    EXPECT_EQ(bytes.Find("ISA", 3, 0, 0), 2);
    EXPECT_EQ(bytes.Find("ISA", 3, 0, 5), 2);
    EXPECT_EQ(bytes.Find("ISA", 3, 0, 4), -1); // would cross the limit
    EXPECT_EQ(bytes.Find("ISA", 3, 3, 0), -1);
    EXPECT_EQ(bytes.Find("GS", 2, 0, 100), 7);
    EXPECT_EQ(bytes.At(2), 'I');
    for (int bad : {-1, 9}) {
        try {
            bytes.At(bad);
            ADD_FAILURE() << bad;
        } catch (nxco::ExceptionCo *e) {
            std::unique_ptr<nxco::ExceptionCo> owned(e);
            EXPECT_EQ(owned->GetString(), "Wrong index");
        }
    }
}

} // namespace
