#include "engine/sink/RecordingSink.h"
#include "engine/syntax/EdiTestSupport.h"

#include "common/TempFolder.h"
#include "engine/output/CSVOutputAdapter.h"
#include "engine/output/OutputAdapter.h"
#include "engine/output/XMLOutputAdapter.h"
#include "engine/table/ResultTable.h"
#include "storage/Connection.h"
#include "storage/ExceptionEdi.h"
#include "storage/Provisioning.h"
#include "storage/TableMapField.h"
#include "storage/TableMappings.h"
#include "storage/TranslationOptions.h"
#include "support/Platform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using nxedi::ResultTable;
using nxedi::TableMappings;
using parvolin::test::RecordingSink;

namespace {

//! A map store holding the named fields (all used, repeat flag 1 unless listed as not repeating).
struct MapFixture {
    nxedi::TranslationOptions options;
    TableMappings mappings{"unused.db", options};

    explicit MapFixture(const std::vector<std::string> &fields, const std::vector<std::string> &notRepeating = {}) {
        for (const auto &name : fields)
            mappings.IsFieldUsed("SEG", name);
        for (int i = 0; i < mappings.FieldCount(); ++i) {
            for (const auto &name : notRepeating) {
                if (mappings.Field(i)->FieldName() == name)
                    mappings.Field(i)->SetRepeat(0);
            }
        }
    }
};

std::vector<std::string> Cells(const ResultTable &table) {
    std::vector<std::string> rows;
    for (int r = 0; r < table.GetRowCount(); ++r) {
        std::string row;
        for (int c = 0; c < table.GetColumnCount(); ++c) {
            const char *value = table.CellValue(c, r);
            row += (c ? "|" : "") + std::string(value ? value : "<null>");
        }
        rows.push_back(row);
    }
    return rows;
}

// The key is the most frequent candidate; among equal counts the one that occurred first.
TEST(ResultTableKey, HighestCountThenEarliest) {
    struct Case {
        std::vector<std::string> occurrences;
        std::string key;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{"A", "B", "B", "C"}, "B"},
        {{"A", "B", "C", "A", "B", "C"}, "A"},
        {{"H", "L1", "L2", "L1", "L2", "L1", "L2"}, "L1"},
    };
    for (const auto &c : cases) {
        MapFixture map({"A", "B", "C", "H", "L1", "L2"});
        ResultTable table;
        RecordingSink sink;
        for (const auto &name : c.occurrences)
            table.AddLoopOccurrence(name);
        table.BuildColumns(map.mappings, sink);
        EXPECT_EQ(table.GetKeyName(), c.key);
        EXPECT_EQ(table.GetRowCount(), 1);
    }
}

// A map's stored loop field is the key when it occurs among the candidates, whatever the counts; otherwise
// there is no key at all.
TEST(ResultTableKey, StoredLoopFieldWins) {
    TempFolder folder;
    const std::string config = folder / "config.db";
    {
        nxsl::Connection connection(config);
        const auto schema = nxsl::ConfigSchemaSql();
        connection.Execute("%.*s", static_cast<int>(schema.size()), schema.data());
    }
    nxedi::TranslationOptions options;
    for (const std::string loop : {"B", "Z"}) {
        {
            TableMappings stored(config, options);
            stored.LoadByIdentity("kind");
            for (const char *name : {"A", "B", "Z"})
                stored.IsFieldUsed("SEG", name);
            stored.SetLoopField(loop);
            stored.Save("kind");
        }
        TableMappings mappings(config, options);
        mappings.LoadByIdentity("kind");
        ASSERT_TRUE(mappings.HasLoopField());
        ResultTable table;
        RecordingSink sink;
        for (const char *name : {"A", "A", "A", "B"})
            table.AddLoopOccurrence(name);
        table.BuildColumns(mappings, sink);
        EXPECT_EQ(table.GetKeyName(), loop == "B" ? "B" : "");
    }
}

// Every further value of the key starts a row; other columns keep their first value within a row, and a value
// they leave out is counted and named with its segment.
TEST(ResultTableRows, KeyStartsRowsAndColumnsKeepTheirFirstValue) {
    MapFixture map({"H", "K", "V"}, {"K", "V"});
    ResultTable table;
    RecordingSink sink;
    table.AddLoopOccurrence("K");
    table.BuildColumns(map.mappings, sink);
    table.SetSegmentNumber(9);
    const std::vector<std::pair<std::string, std::string>> values = {
        {"H", "header"}, {"V", "before"}, {"K", "1"}, {"V", "late"}, {"K", "2"}, {"V", "a"}, {"V", "b"}, {"K", "3"}};
    for (const auto &[name, value] : values)
        EXPECT_TRUE(table.SetFieldValue(map.mappings, name, value, sink));
    EXPECT_FALSE(table.SetFieldValue(map.mappings, "unknown", "x", sink));
    EXPECT_EQ(Cells(table), (std::vector<std::string>{"header|1|before", "header|2|a", "header|3|"}));
    EXPECT_EQ(
        sink.debugMessages,
        (std::vector<std::string>{"field: H = [header]", "field: V = [before]", "Key field: K = [1]",
                                  "Value not written: V = [late], segment 9", "Key field: K = [2]", "field: V = [a]",
                                  "Value not written: V = [b], segment 9", "Key field: K = [3]"}));
    EXPECT_EQ(table.GetValuesNotWritten(), 2);
}

// Repeat columns show the nearest value: looking back first, then forward; null when the column has none.
TEST(ResultTableRows, RepeatColumnsShowTheNearestValue) {
    MapFixture map({"K", "R", "N", "E"}, {"N"});
    ResultTable table;
    RecordingSink sink(false);
    table.AddLoopOccurrence("K");
    table.BuildColumns(map.mappings, sink);
    for (const char *key : {"0", "1", "2", "3"}) {
        table.SetFieldValue(map.mappings, "K", key, sink);
        if (std::string(key) == "2") {
            table.SetFieldValue(map.mappings, "R", "r2", sink);
            table.SetFieldValue(map.mappings, "N", "n2", sink);
        }
    }
    EXPECT_EQ(Cells(table),
              (std::vector<std::string>{"0|r2||<null>", "1|r2||<null>", "2|r2|n2|<null>", "3|r2||<null>"}));
    EXPECT_TRUE(sink.debugMessages.empty());
}

// A used field first met after the loop-detection window gets its column when its first value comes.
TEST(ResultTableRows, LateFieldGetsAColumn) {
    MapFixture map({"K"});
    ResultTable table;
    RecordingSink sink;
    table.AddLoopOccurrence("K");
    table.BuildColumns(map.mappings, sink);
    table.SetFieldValue(map.mappings, "K", "1", sink);
    table.SetFieldValue(map.mappings, "K", "2", sink);
    map.mappings.IsFieldUsed("SEG", "Late");
    map.mappings.Field(1)->SetRepeat(0);
    EXPECT_TRUE(table.SetFieldValue(map.mappings, "Late", "x", sink));
    ASSERT_EQ(table.GetColumnCount(), 2);
    EXPECT_EQ(Cells(table), (std::vector<std::string>{"1|", "2|x"}));
}

// Values taken as written are kept as references into their document; a value of another document is copied,
// so it survives that document.
TEST(ResultTableRows, ValuesByReferenceAndByCopy) {
    MapFixture map({"K", "V"}, {"V"});
    ResultTable table;
    RecordingSink sink;
    table.AddLoopOccurrence("K");
    table.BuildColumns(map.mappings, sink);
    auto document = parvolin::test::ParseText("UNB+first+second'");
    table.SetColumnToken(0, *document, 2, sink); // "first"
    table.SetColumnToken(1, *document, 3, sink); // "second"
    {
        auto other = parvolin::test::ParseText("UNB+third'");
        table.SetColumnToken(0, *other, 2, sink); // starts row 1, copied
    }
    table.SetColumnValue(1, "copied", sink);
    EXPECT_EQ(Cells(table), (std::vector<std::string>{"first|second", "third|copied"}));
    EXPECT_EQ(sink.debugMessages.front(), "Key field: K = [first]");
}

//! Records adapter calls as text.
class RecordingAdapter : public nxedi::OutputAdapter {
public:
    RecordingAdapter(const std::string &path, bool vertical) : OutputAdapter(path.c_str(), vertical) {}
    void WriteColumnName(int column, const void *, std::string_view name) override {
        calls.push_back("name " + std::to_string(column) + " " + std::string(name));
    }
    void WriteValue(int column, int row, std::string_view, const char *value) override {
        calls.push_back("value " + std::to_string(column) + "," + std::to_string(row) + " " +
                        (value ? value : "<null>"));
    }
    void BeginLine(int line) override { calls.push_back("begin " + std::to_string(line)); }
    void EndLine(int line) override { calls.push_back("end " + std::to_string(line)); }
    void BeginDocument() override { calls.push_back("document"); }
    void EndDocument() override { calls.push_back("/document"); }
    std::vector<std::string> calls;
};

// The writer's calling order, horizontal and vertical, then the sink's columns and cells.
TEST(ResultTableWrite, CallingOrder) {
    TempFolder folder;
    for (bool vertical : {false, true}) {
        MapFixture map({"K", "V"}, {"V"});
        ResultTable table;
        RecordingSink sink;
        table.AddLoopOccurrence("K");
        table.BuildColumns(map.mappings, sink);
        table.SetFieldValue(map.mappings, "K", "1", sink);
        table.SetFieldValue(map.mappings, "V", "v", sink);
        table.SetFieldValue(map.mappings, "K", "2", sink);
        RecordingAdapter adapter(folder / "out", vertical);
        table.Write(adapter, sink);
        adapter.Close();
        const std::vector<std::string> horizontal = {"document",    "name 0 K",    "name 1 V", "begin 0",
                                                     "value 0,0 1", "value 1,0 v", "end 0",    "begin 1",
                                                     "value 0,1 2", "value 1,1 ",  "end 1",    "/document"};
        const std::vector<std::string> verticalCalls = {"document",    "name 0 K",   "begin 0",  "value 0,0 1",
                                                        "value 0,1 2", "end 1",      "name 1 V", "begin 1",
                                                        "value 1,0 v", "value 1,1 ", "end 2",    "/document"};
        EXPECT_EQ(adapter.calls, vertical ? verticalCalls : horizontal);
        EXPECT_EQ(sink.columns, (std::vector<std::string>{"0:SEG:K", "1:SEG:V"}));
        EXPECT_EQ(sink.cells, (std::vector<std::string>{"0,0=1", "0,1=v", "1,0=2", "1,1="}));
    }
}

} // namespace

namespace {

//! An adapter of the given kind that is driven cell by cell, as if it could not format whole lines.
template <typename Adapter> class CellByCell : public Adapter {
public:
    using Adapter::Adapter;
    bool FormatsLines() const override { return false; }
};

std::unique_ptr<nxedi::OutputAdapter> HorizontalAdapter(int format, const std::string &path, bool cellByCell) {
    if (format == 10) {
        if (cellByCell)
            return std::make_unique<CellByCell<nxedi::XMLOutputAdapter>>(path.c_str());
        return std::make_unique<nxedi::XMLOutputAdapter>(path.c_str());
    }
    if (cellByCell)
        return std::make_unique<CellByCell<nxedi::CSVOutputAdapter>>(path.c_str(), false, format == 1);
    return std::make_unique<nxedi::CSVOutputAdapter>(path.c_str(), false, format == 1);
}

std::string FileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writing puts the columns in the map's stored order, by segment name and then map order; lookups by name and the
// key follow the columns to their new places.
TEST(ResultTableWrite, ColumnsTakeTheStoredOrder) {
    nxedi::TranslationOptions options;
    TableMappings mappings{"unused.db", options};
    for (const char *field : {"A0", "B1", "A1", "C1", "A2", "B2"})
        mappings.IsFieldUsed(std::string(1, field[0]), field);
    ResultTable table;
    RecordingSink sink;
    table.AddLoopOccurrence("C1");
    table.BuildColumns(mappings, sink);
    table.SetFieldValue(mappings, "C1", "first", sink);
    table.SetFieldValue(mappings, "B1", "b", sink);
    table.OrderColumns();
    const std::vector<std::string> ordered = {"A0", "A1", "A2", "B1", "B2", "C1"};
    for (int c = 0; c < table.GetColumnCount(); ++c) {
        EXPECT_EQ(table.GetColumn(c).GetName(), ordered[static_cast<std::size_t>(c)]);
        EXPECT_EQ(table.GetColumn(c).GetSegmentName(), ordered[static_cast<std::size_t>(c)].substr(0, 1));
        EXPECT_EQ(table.FindColumn(ordered[static_cast<std::size_t>(c)]), c);
    }
    table.SetFieldValue(mappings, "C1", "second", sink);
    EXPECT_EQ(table.GetRowCount(), 2);
    EXPECT_STREQ(table.CellValue(table.FindColumn("C1"), 1), "second");
    EXPECT_STREQ(table.CellValue(table.FindColumn("B1"), 1), "b");
}

// Lines formatted whole, in pieces on several threads, are the bytes the per-cell calls write: nearest values
// looking back and forward across pieces, own values, null and empty cells, values by reference and by copy,
// quotes, markup and bytes that are not UTF-8.
TEST(ResultTableWrite, WholeLinesAreTheBytesOfTheCellCalls) {
    TempFolder folder;
    auto document = parvolin::test::ParseText("UNB+plain+with\"quote+a<b&c'");
    const std::vector<std::string> copies = {"\xE9t\xE9", "x\"y\"", ""};
    for (int format : {1, 2, 10}) {
        for (unsigned threads : {1u, 3u}) {
            std::string written[2];
            for (bool cellByCell : {false, true}) {
                MapFixture map({"K", "Ref", "Own", "Never", "Copy"}, {"Own"});
                ResultTable table;
                RecordingSink sink;
                table.AddLoopOccurrence("K");
                table.BuildColumns(map.mappings, sink);
                table.SetLineThreads(threads);
                const int ref = table.FindColumn("Ref");
                const int own = table.FindColumn("Own");
                // More rows than several pieces of lines, with values first met well after row 0.
                for (int row = 0; row < 20000; ++row) {
                    table.SetFieldValue(map.mappings, "K", std::to_string(row), sink);
                    if (row % 4999 == 4100)
                        table.SetColumnToken(ref, *document, 2 + row % 3, sink);
                    if (row % 3 != 0)
                        table.SetColumnToken(own, *document, 2 + row % 3, sink);
                    if (row % 7 == 6)
                        table.SetFieldValue(map.mappings, "Copy", copies[static_cast<std::size_t>(row % 3)], sink);
                }
                const std::string path = folder / ("out" + std::to_string(cellByCell));
                auto adapter = HorizontalAdapter(format, path, cellByCell);
                table.Write(*adapter, sink);
                adapter->Close();
                written[cellByCell] = FileText(path);
            }
            EXPECT_GT(written[1].size(), 20000u * 10);
            EXPECT_TRUE(written[0] == written[1]) << "format " << format << ", threads " << threads;
        }
    }
}

// A table of thousands of columns, whose lines keep their cells' states in blocks, writes the same bytes whole
// as cell by cell: values in a few rows of a few columns, every other cell shown from another row or empty.
TEST(ResultTableWrite, WideTableWholeLinesAreTheBytesOfTheCellCalls) {
    TempFolder folder;
    std::vector<std::string> names = {"K"};
    for (int c = 0; c < 6000; ++c)
        names.push_back("C" + std::to_string(c));
    std::vector<std::string> notRepeating;
    for (int c = 0; c < 6000; c += 3)
        notRepeating.push_back("C" + std::to_string(c));
    for (int format : {1, 10}) {
        std::string written[2];
        for (bool cellByCell : {false, true}) {
            MapFixture map(names, notRepeating);
            ResultTable table;
            RecordingSink sink;
            table.AddLoopOccurrence("K");
            table.BuildColumns(map.mappings, sink);
            table.SetLineThreads(1);
            for (int row = 0; row < 40; ++row) {
                table.SetFieldValue(map.mappings, "K", std::to_string(row), sink);
                for (int c = row % 7; c < 6000; c += 97)
                    table.SetFieldValue(map.mappings, "C" + std::to_string(c), "v" + std::to_string(row * c), sink);
            }
            const std::string path = folder / ("wide" + std::to_string(cellByCell));
            auto adapter = HorizontalAdapter(format, path, cellByCell);
            table.Write(*adapter, sink);
            adapter->Close();
            written[cellByCell] = FileText(path);
        }
        EXPECT_GT(written[1].size(), 40u * 6000);
        EXPECT_TRUE(written[0] == written[1]) << "format " << format;
    }
}

// A write that fails while lines are being formatted on other threads fails the run and leaves no thread behind.
TEST(ResultTableWrite, FailedWriteWhileLinesAreFormatted) {
    POSIX_ONLY("/dev/full, a device that is always full");
    MapFixture map({"K", "V"});
    ResultTable table;
    RecordingSink sink;
    table.AddLoopOccurrence("K");
    table.BuildColumns(map.mappings, sink);
    table.SetLineThreads(3);
    for (int row = 0; row < 50000; ++row) {
        table.SetFieldValue(map.mappings, "K", std::to_string(row), sink);
        table.SetFieldValue(map.mappings, "V", "a value long enough to fill the buffers quickly", sink);
    }
    for (int format : {1, 10}) {
        auto adapter = HorizontalAdapter(format, "/dev/full", false);
        EXPECT_THROW(
            {
                table.Write(*adapter, sink);
                adapter->Close();
            },
            nxedi::ExceptionEdi);
    }
}

} // namespace
