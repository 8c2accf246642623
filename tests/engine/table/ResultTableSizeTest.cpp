#include "engine/sink/RecordingSink.h"
#include "engine/syntax/EdiTestSupport.h"

#include "common/TempFolder.h"
#include "engine/output/CSVOutputAdapter.h"
#include "engine/output/OutputSize.h"
#include "engine/output/XMLOutputAdapter.h"
#include "engine/table/ResultTable.h"
#include "storage/TableMappings.h"
#include "storage/TranslationOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using Layout = nxedi::OutputSize::Layout;

//! An adapter of the given kind that is driven cell by cell, as if it could not format whole lines.
template <typename Adapter> class CellByCell : public Adapter {
public:
    using Adapter::Adapter;
    bool FormatsLines() const override { return false; }
};

std::unique_ptr<nxedi::OutputAdapter> AdapterFor(Layout layout, const std::string &path, bool cellByCell) {
    switch (layout) {
    case Layout::Xml:
        if (cellByCell)
            return std::make_unique<CellByCell<nxedi::XMLOutputAdapter>>(path.c_str());
        return std::make_unique<nxedi::XMLOutputAdapter>(path.c_str());
    case Layout::CsvVertical:
        return std::make_unique<nxedi::CSVOutputAdapter>(path.c_str(), true, true);
    default:
        break;
    }
    const bool names = layout == Layout::CsvWithNames;
    if (cellByCell)
        return std::make_unique<CellByCell<nxedi::CSVOutputAdapter>>(path.c_str(), false, names);
    return std::make_unique<nxedi::CSVOutputAdapter>(path.c_str(), false, names);
}

//! A table of one shape (see below), filled from `document`, whose token 2 holds a value with quotes and markup.
struct Shape {
    const char *name;
    int rows;           //!< key values
    bool valuesInRows;  //!< the value columns get values in some rows
    bool withoutRepeat; //!< the value columns show only their rows' own values
    bool excludedKey;   //!< the key column is not written
};

// The bytes a table's output comes to, told without writing it, are the bytes every adapter writes, whole lines
// or cell by cell: repeat columns showing their nearest values before, between and after their own rows, columns
// with empty cells, a repeat column without any value (null cells), a column left out, names and values with
// quotes, markup, control characters and bytes that are not UTF-8, copied and referenced values, and tables
// without rows of their own or without any included column.
TEST(ResultTableSize, OutputBytesAreTheBytesWritten) {
    TempFolder folder;
    auto document = parvolin::test::ParseText("UNB+a\"b<c>&d'e\x01\xE9\xC3\xA9\xF0\x9F\x98\x80+short'");
    const Shape shapes[] = {
        {"one row, no values", 1, false, false, false}, {"repeat columns", 40, true, false, false},
        {"own values only", 40, true, true, false},     {"no included column", 5, false, false, true},
        {"key left out", 40, true, false, true},
    };
    for (const Shape &shape : shapes) {
        for (Layout layout : {Layout::CsvWithNames, Layout::CsvWithoutNames, Layout::CsvVertical, Layout::Xml}) {
            for (bool cellByCell : {false, true}) {
                SCOPED_TRACE(std::string(shape.name) + ", layout " + std::to_string(static_cast<int>(layout)) +
                             (cellByCell ? ", cell by cell" : ""));
                nxedi::TranslationOptions options;
                nxedi::TableMappings mappings{"unused.db", options};
                for (const char *name : {"K", "Near \"x\" (1)", "Own", "Null", "Left out"})
                    mappings.IsFieldUsed("SEG", name);
                mappings.Field(2)->SetRepeat(0);
                if (shape.withoutRepeat)
                    mappings.Field(1)->SetRepeat(0);
                mappings.Field(4)->SetUsage(0);
                if (shape.excludedKey)
                    mappings.Field(0)->SetUsage(0);
                nxedi::ResultTable table;
                parvolin::test::RecordingSink sink;
                table.AddLoopOccurrence("K");
                table.BuildColumns(mappings, sink);
                table.SetLineThreads(2);
                const int near = table.FindColumn("Near \"x\" (1)");
                const int own = table.FindColumn("Own");
                for (int row = 0; row < shape.rows; ++row) {
                    if (!shape.excludedKey || shape.valuesInRows)
                        table.SetFieldValue(mappings, "K", "k" + std::to_string(row), sink);
                    if (!shape.valuesInRows)
                        continue;
                    if (row == 3 || row == 17 || row == 18)
                        table.SetColumnToken(near, *document, 2, sink);
                    if (row == 30)
                        table.SetFieldValue(mappings, "Near \"x\" (1)", "copied\r\n\"", sink);
                    if (row % 4 == 1)
                        table.SetColumnToken(own, *document, 3, sink);
                    if (row % 7 == 2)
                        table.SetFieldValue(mappings, "Own", "", sink);
                    table.SetFieldValue(mappings, "Left out", "never written", sink);
                }
                const std::uint64_t told = table.OutputBytes(nxedi::OutputSize(layout));
                const std::string path = folder / "out";
                auto adapter = AdapterFor(layout, path, cellByCell);
                table.Write(*adapter, sink);
                adapter->Close();
                EXPECT_EQ(told, std::filesystem::file_size(path));
                EXPECT_GE(table.OutputBytesAtMost(nxedi::OutputSize(layout)), told);
            }
        }
    }
}

constexpr Layout kLayouts[] = {Layout::CsvWithNames, Layout::CsvWithoutNames, Layout::CsvVertical, Layout::Xml};

// The bound on a table's bytes is their count where every value after a column's first takes the most bytes its
// length allows (in CSV double quotes, each written twice; in XML control characters, each "&#xFFFD;"): in the
// key column, in a repeat column showing its values before, between and after their rows, in a column of empty
// cells between its values, and in the occurrence columns the repeats switch makes. Copies count as stored: a NUL
// byte becomes U+FFFD, three bytes, so a column whose later value is such a copy, shown in a thousand rows, has
// more bytes than the value's own length allows.
TEST(ResultTableSize, BoundIsTheCountForTheLongestValues) {
    TempFolder folder;
    for (Layout layout : kLayouts) {
        for (bool nulCopies : {false, true}) {
            SCOPED_TRACE("layout " + std::to_string(static_cast<int>(layout)) + (nulCopies ? ", NUL copies" : ""));
            const char longest = layout == Layout::Xml ? '\x01' : '"';
            const auto text = [&](int length) { return std::string(static_cast<std::size_t>(length), longest); };
            nxedi::TranslationOptions options;
            options.SetRepeats(true);
            nxedi::TableMappings mappings{"unused.db", options};
            for (const char *name : {"K", "Near", "Own"})
                mappings.IsFieldUsed("SEG", name);
            mappings.Field(2)->SetRepeat(0);
            nxedi::ResultTable table;
            parvolin::test::RecordingSink sink;
            table.AddLoopOccurrence("K");
            table.BuildColumns(mappings, sink);
            table.SetFieldValue(mappings, "Near", "first <&\"", sink);
            table.SetFieldValue(mappings, "Own", "first", sink);
            const int rows = nulCopies ? 1000 : 300;
            for (int row = 0; row < rows; ++row) {
                table.SetFieldValue(mappings, "K", text(row % 3 + 1), sink);
                if (nulCopies) {
                    if (row == 1)
                        table.SetFieldValue(mappings, "Near", std::string(4, '\0'), sink);
                    continue;
                }
                if (row == 40 || row == 41 || row == 200)
                    table.SetFieldValue(mappings, "Near", text(row % 7 + 1), sink);
                if (row % 3 == 0)
                    table.SetFieldValue(mappings, "Own", text(row % 5 + 1), sink);
                if (row % 9 == 0)
                    table.SetFieldValue(mappings, "Own", text(row % 5 + 2), sink);
            }
            ASSERT_EQ(table.GetRowCount(), rows);
            if (!nulCopies) {
                ASSERT_GE(table.FindColumn("Own (3)"), 0);
            }
            const nxedi::OutputSize size(layout);
            const std::uint64_t told = table.OutputBytes(size);
            const std::string path = folder / "out";
            auto adapter = AdapterFor(layout, path, false);
            table.Write(*adapter, sink);
            adapter->Close();
            EXPECT_EQ(told, std::filesystem::file_size(path));
            if (nulCopies)
                EXPECT_GE(table.OutputBytesAtMost(size), told);
            else
                EXPECT_EQ(table.OutputBytesAtMost(size), told);
        }
    }
}

} // namespace
