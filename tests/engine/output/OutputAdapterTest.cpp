#include "OutputAdapterTestSupport.h"

#include "storage/ExceptionEdi.h"

#include <gtest/gtest.h>

#include "support/Platform.h"

#include <string>

namespace {

using outputtest::MakeAdapter;
using outputtest::ReadFile;
using outputtest::ScratchDir;
using outputtest::WorkedExample;
using outputtest::WriteTable;

const int kFormats[] = {1, 2, 4, 5, 10};

std::string Golden(const std::string &name) {
    return ReadFile(std::string(PARVOLIN_FIXTURES) + "/output/" + name);
}

// The three-column example (one column excluded, a null value, a double quote in a value) in every layout,
// byte for byte: CR LF before each further line and none after the last, quotes doubled in CSV, character
// references in XML, nothing at all for format 5.
TEST(OutputAdapterFormats, WorkedExampleMatchesGoldenFile) {
    const struct {
        int format;
        const char *golden;
    } cases[] = {
        {1, "example_format1.csv"}, {2, "example_format2.csv"},   {4, "example_format4.csv"},
        {5, "example_format5.txt"}, {10, "example_format10.xml"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(outputtest::Render(c.format, WorkedExample()), Golden(c.golden)) << "format " << c.format;
    }
}

// Only the vertical CSV layout asks the table writer for one line per column.
TEST(OutputAdapterFormats, OnlyFormat4IsVertical) {
    ScratchDir dir;
    for (int format : kFormats) {
        auto adapter = MakeAdapter(format, dir.File("out"));
        EXPECT_EQ(adapter->IsVertical(), format == 4) << "format " << format;
        adapter->Close();
    }
}

// An earlier file at the target is replaced whole when the adapter is closed, whatever is written.
TEST(OutputAdapterFormats, ExistingFileIsReplacedAtClose) {
    ScratchDir dir;
    const std::string file = dir.File("out");
    for (int format : kFormats) {
        std::ofstream(file, std::ios::binary) << "an earlier, longer output";
        auto adapter = MakeAdapter(format, file);
        EXPECT_EQ(ReadFile(file), "an earlier, longer output") << "format " << format;
        adapter->Close();
        EXPECT_EQ(ReadFile(file), "") << "format " << format;
    }
}

// An output file that cannot be created is an error of the adapter's constructor, for every format.
TEST(OutputAdapterFailures, UnopenablePathThrows) {
    ScratchDir dir;
    std::ofstream(dir.File("plain"), std::ios::binary) << "x";
    struct Case {
        const char *name;
        std::string path;
    };
    std::vector<Case> cases = {
        {"empty path", ""},
        {"missing folder", dir.File("missing/out.csv")},
        {"path is a folder", dir.path.string()},
        {"parent is a file", dir.File("plain/out.csv")},
    };
    // The super-user may write anywhere, so the permission cases need an ordinary user. On Windows a file without
    // write permission is a read-only file, which nobody may replace; folders have no such permission.
    namespace fs = std::filesystem;
    if (PermissionsApply()) {
        fs::create_directory(dir.path / "locked");
        fs::permissions(dir.path / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({"no permission", dir.File("locked/out.csv")});
    }
    if (PermissionsApply() || RunsOnWindows()) {
        std::ofstream(dir.File("read-only"), std::ios::binary) << "x";
        fs::permissions(dir.File("read-only"), fs::perms::owner_read);
        cases.push_back({"read-only file", dir.File("read-only")});
    }
    for (const Case &c : cases) {
        for (int format : kFormats) {
            try {
                MakeAdapter(format, c.path);
                ADD_FAILURE() << c.name << ", format " << format << ": no exception";
            } catch (const nxedi::ExceptionEdi &e) {
                EXPECT_EQ(e.GetString(), "Unable to write output file.") << c.name << ", format " << format;
            }
        }
    }
    EXPECT_THROW(nxedi::CSVOutputAdapter(nullptr, false, true), nxedi::ExceptionEdi);
    std::error_code ignored;
    fs::permissions(dir.File("read-only"), fs::perms::owner_all, ignored); // Windows removes no read-only file
}

// A full disk shows when the buffered bytes reach the file: at the latest in Close, which the run calls
// before it reports success, and again on every later Close. Format 5 writes nothing, so nothing is lost.
TEST(OutputAdapterFailures, FullDiskFailsAtClose) {
    POSIX_ONLY("/dev/full, a device that is always full");
    for (int format : kFormats) {
        auto adapter = MakeAdapter(format, "/dev/full");
        adapter->BeginDocument();
        adapter->WriteColumnName(0, nullptr, "BEG01");
        adapter->BeginLine(0);
        adapter->WriteValue(0, 0, "BEG01", "00");
        adapter->EndLine(0);
        adapter->EndDocument();
        if (format == 5) {
            EXPECT_NO_THROW(adapter->Close());
            continue;
        }
        EXPECT_THROW(adapter->Close(), nxedi::ExceptionEdi) << "format " << format;
        EXPECT_THROW(adapter->Close(), nxedi::ExceptionEdi) << "format " << format;
    }
}

// Output larger than the buffer is written while the table is walked, so a full disk stops the run there.
TEST(OutputAdapterFailures, FullDiskFailsDuringLargeOutput) {
    POSIX_ONLY("/dev/full, a device that is always full");
    const std::string large(3 << 20, 'a');
    for (int format : {1, 2, 4, 10}) {
        auto adapter = MakeAdapter(format, "/dev/full");
        adapter->BeginDocument();
        adapter->BeginLine(0);
        EXPECT_THROW(adapter->WriteValue(0, 0, "BEG01", large.c_str()), nxedi::ExceptionEdi) << "format " << format;
        // The run unwinds without Close; the adapter is then destroyed without a second exception.
    }
}

// Writing after Close would lose bytes without trace, so it is refused, and Close reports it too.
TEST(OutputAdapterFailures, WriteAfterCloseThrows) {
    ScratchDir dir;
    nxedi::CSVOutputAdapter adapter(dir.File("out").c_str(), false, false);
    adapter.Close();
    EXPECT_THROW(adapter.WriteValue(0, 0, "BEG01", "00"), nxedi::ExceptionEdi);
    EXPECT_THROW(adapter.Close(), nxedi::ExceptionEdi);
}

// A run that fails after writing part of the table destroys the adapter without Close: the output appears
// only when complete, so nothing is left at the target (an earlier file there stays as it was), and no
// temporary file is left beside it. Close puts the file in place, keeping the permissions of the file it
// replaces.
TEST(OutputAdapterFailures, OutputAppearsOnlyWhenClosed) {
    ScratchDir dir;
    const auto writePart = [](const std::string &file) {
        nxedi::CSVOutputAdapter adapter(file.c_str(), false, true);
        adapter.WriteColumnName(0, nullptr, "BEG01");
        adapter.BeginLine(0);
        adapter.WriteValue(0, 0, "BEG01", "00");
        return std::filesystem::exists(file);
    };
    const std::string fresh = dir.File("fresh.csv");
    EXPECT_FALSE(writePart(fresh));
    EXPECT_FALSE(std::filesystem::exists(fresh));

    const std::string existing = dir.File("existing.csv");
    std::ofstream(existing, std::ios::binary) << "earlier output";
    std::filesystem::permissions(existing, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                               std::filesystem::perms::group_read);
    EXPECT_TRUE(writePart(existing));
    EXPECT_EQ(ReadFile(existing), "earlier output");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()), 1);

    {
        nxedi::CSVOutputAdapter adapter(existing.c_str(), false, false);
        adapter.WriteValue(0, 0, "BEG01", "00");
        EXPECT_EQ(ReadFile(existing), "earlier output");
        adapter.Close();
    }
    EXPECT_EQ(ReadFile(existing), "\"00\"");
    // Windows files have no POSIX mode to keep.
    if (!RunsOnWindows()) {
        EXPECT_EQ(std::filesystem::status(existing).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()), 1);
}

} // namespace
