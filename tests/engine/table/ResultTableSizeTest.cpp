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
            }
        }
    }
}

} // namespace
