/*
 * Exercises file loading from disk through to split segments, and byte search in the buffer
 * underneath. Two tests read fixture files through EdiFileReader and check the resulting document,
 * while the failure test turns each refusal into text through a shared helper. The large-file
 * tests call LoadFile directly, so they check bytes and length without any splitting. Files made
 * during a run go into a TempFolder local to the test.
 */
#include "EdiTestSupport.h"

#include "common/ExceptionCo.h"
#include "common/TempFolder.h"
#include "engine/syntax/ByteBuffer.h"
#include "engine/syntax/EdiFileReader.h"
#include "engine/syntax/FileLoad.h"
#include "storage/ExceptionEdi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

using nxedi::EdiDocument;
using nxedi::EdiFileReader;
using nxedi::EdiStandard;
using nxedi::ExceptionEdi;
using parvolin::test::Elements;
using parvolin::test::Tags;

namespace {

const std::string fixtures = PARVOLIN_FIXTURES;
// Messages are compared byte for byte, so the double space belongs to the expected text.
const std::string unableToRead = "Unable to read  file.";
const std::string separatorMessage =
    "Invalid  file. Unable to detect message separators. Check User's Manual on invalid  files.";

// Gives the refusal text, or "loaded" when the read succeeds, so a wrongly accepted file shows up
// as a plain string mismatch. Only ExceptionEdi is caught; any other exception reaches the test
// framework.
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
    // Six steps pass ISA, GS, ST, BEG and N1 and stop on the first PO1. Indexes start at 0 after
    // the tag, so (6, 1) is the second component of its seventh element.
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
    // The byte order mark must not end up in the first tag.
    EXPECT_EQ(segments[0], "UNA");
    // The release character stays in the text, and the plus after it does not split the element.
    EXPECT_EQ(segments[3], "BGM|220|PO?+1001|9");
    EXPECT_EQ(document->GetIdentity(), "ORDERS:D:01B:UN:EAN010 - 5412345000013:14");
}

// Files that cannot be read: a missing file reads as empty, anything unreadable is refused, and a file too large
// says so with its size and the limit.
TEST(FileReader, Failures) {
    TempFolder folder;
    const std::string empty = folder.Path() + "/empty.edi";
    std::ofstream(empty).close();
    EXPECT_EQ(ReadFailure(folder.Path() + "/missing.edi"), separatorMessage);
    EXPECT_EQ(ReadFailure(empty), separatorMessage);
    EXPECT_EQ(ReadFailure(folder.Path()), unableToRead); // a folder
    // Token offsets are 32-bit: a file of 2 GiB or more is refused before anything is read (sparse files).
    for (const std::uintmax_t size : {std::uintmax_t(1) << 31, std::uintmax_t(5) << 30}) {
        const std::string huge = folder.Path() + "/huge.edi";
        std::ofstream(huge, std::ios::binary).close();
        std::filesystem::resize_file(huge, size);
        EXPECT_EQ(ReadFailure(huge), "The file is too large: " + std::to_string(size) +
                                         " bytes, more than the 2147483647 bytes that can be read.");
    }
}

// A file of the largest size a buffer holds is read whole, into a buffer of exactly that size (a sparse file).
TEST(FileReader, FileOfTheLargestSizeIsRead) {
    TempFolder folder;
    const std::string largest = folder.Path() + "/largest.edi";
    // The temporary stream closes at the end of this statement, so the three bytes are written
    // before the file is extended.
    std::ofstream(largest, std::ios::binary) << "ISA";
    std::filesystem::resize_file(largest, nxedi::ByteBuffer::maxLength);
    nxedi::ByteBuffer buffer;
    std::uint64_t size = 0;
    ASSERT_EQ(nxedi::LoadFile(largest.c_str(), buffer, &size), nxedi::FileLoad::Loaded);
    EXPECT_EQ(size, nxedi::ByteBuffer::maxLength);
    ASSERT_EQ(static_cast<std::size_t>(buffer.GetLength()), nxedi::ByteBuffer::maxLength);
    EXPECT_EQ(std::string_view(buffer.Data(), 3), "ISA");
}

// A large file, which is read in parts at once, arrives whole and in order, whatever its size's remainder.
TEST(FileReader, LargeFileArrivesWhole) {
    TempFolder folder;
    for (const std::size_t size : {std::size_t{20} << 20, (std::size_t{9} << 20) + 13}) {
        std::string bytes(size, '\0');
        // Contents depend on the position, so a part left unread or shifted by a few bytes breaks
        // the comparison.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        const std::string path = folder.Write("large.edi", bytes);
        nxedi::ByteBuffer buffer;
        ASSERT_EQ(nxedi::LoadFile(path.c_str(), buffer), nxedi::FileLoad::Loaded);
        ASSERT_EQ(static_cast<std::size_t>(buffer.GetLength()), size);
        // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of data.
        EXPECT_TRUE(std::string_view(buffer.Data(), size) == bytes) << size;
    }
}

TEST(ByteBuffer, FindStaysBelowTheLimit) {
    EdiDocument document;
    for (char c : std::string("xxISAyyGS"))
        document.AppendByte(c);
    const auto &bytes = document.Bytes();
    // The last two arguments are the start and an exclusive end, where 0 means no limit. "ISA"
    // fills positions 2 to 4, so an end of 5 finds it and 4 does not; an end past the data is
    // accepted.
    EXPECT_EQ(bytes.Find("ISA", 3, 0, 0), 2);
    EXPECT_EQ(bytes.Find("ISA", 3, 0, 5), 2);
    EXPECT_EQ(bytes.Find("ISA", 3, 0, 4), -1); // would cross the limit
    EXPECT_EQ(bytes.Find("ISA", 3, 3, 0), -1);
    EXPECT_EQ(bytes.Find("GS", 2, 0, 100), 7);
    EXPECT_EQ(bytes.At(2), 'I');
    // Nine bytes give valid indexes 0 to 8, so these are the nearest bad ones on each side.
    for (int bad : {-1, 9}) {
        try {
            bytes.At(bad);
            ADD_FAILURE() << bad;
        } catch (nxco::ExceptionCo *e) {
            // The exception is thrown as a pointer, so the handler must take ownership to free it.
            std::unique_ptr<nxco::ExceptionCo> owned(e);
            EXPECT_EQ(owned->GetString(), "Wrong index");
        }
    }
}

} // namespace
