#include "engine/sink/RecordingSink.h"
#include "engine/syntax/EdiTestSupport.h"

#include "common/TempFolder.h"
#include "engine/output/CSVOutputAdapter.h"
#include "engine/output/XMLOutputAdapter.h"
#include "engine/table/ResultTable.h"
#include "storage/TableMappings.h"
#include "storage/TranslationOptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

//! An adapter of the given kind that is driven cell by cell, as if it could not format whole lines.
template <typename Adapter> class CellByCell : public Adapter {
public:
    using Adapter::Adapter;
    bool FormatsLines() const override { return false; }
};

std::unique_ptr<nxedi::OutputAdapter> Adapter(bool xml, bool headerRow, const std::string &path, bool cellByCell) {
    if (xml && cellByCell)
        return std::make_unique<CellByCell<nxedi::XMLOutputAdapter>>(path.c_str());
    if (xml)
        return std::make_unique<nxedi::XMLOutputAdapter>(path.c_str());
    if (cellByCell)
        return std::make_unique<CellByCell<nxedi::CSVOutputAdapter>>(path.c_str(), false, headerRow);
    return std::make_unique<nxedi::CSVOutputAdapter>(path.c_str(), false, headerRow);
}

std::string FileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Cells of a megabyte and more, which whole lines format straight from the value each time instead of keeping
// them formatted, give the bytes the per-cell calls write: values by reference and by copy, with quotes and markup,
// in the rows measured first and in later pieces of lines formatted on several threads, in neighbouring rows and
// next to short cells.
TEST(TableLinesWrite, LongCellsAreTheBytesOfTheCellCalls) {
    TempFolder folder;
    std::string longValue(std::size_t{1} << 20, 'v');
    longValue[100] = '"';
    longValue[200] = '<';
    longValue[300] = '&';
    auto document = parvolin::test::ParseText("UNB+" + longValue + "+short'");
    const std::string copied = longValue + "copied";
    for (bool xml : {false, true}) {
        for (unsigned threads : {1u, 3u}) {
            std::string written[2];
            for (bool cellByCell : {false, true}) {
                nxedi::TranslationOptions options;
                nxedi::TableMappings mappings{"unused.db", options};
                for (const char *name : {"K", "Own", "Copy"})
                    mappings.IsFieldUsed("SEG", name);
                for (int i = 0; i < mappings.FieldCount(); ++i)
                    mappings.Field(i)->SetRepeat(0);
                nxedi::ResultTable table;
                parvolin::test::RecordingSink sink;
                table.AddLoopOccurrence("K");
                table.BuildColumns(mappings, sink);
                table.SetLineThreads(threads);
                const int own = table.FindColumn("Own");
                for (int row = 0; row < 400; ++row) {
                    table.SetFieldValue(mappings, "K", std::to_string(row), sink);
                    if (row == 5 || row == 6 || row == 30 || row == 200 || row == 201 || row == 350)
                        table.SetColumnToken(own, *document, 2, sink);
                    else if (row % 3 == 0)
                        table.SetColumnToken(own, *document, 3, sink);
                    if (row == 6 || row == 20 || row == 201 || row == 399)
                        table.SetFieldValue(mappings, "Copy", copied, sink);
                }
                const std::string path = folder / ("out" + std::to_string(cellByCell));
                auto adapter = Adapter(xml, threads == 1, path, cellByCell);
                table.Write(*adapter, sink);
                adapter->Close();
                written[cellByCell] = FileText(path);
            }
            EXPECT_GT(written[1].size(), 10 * longValue.size());
            EXPECT_TRUE(written[0] == written[1]) << (xml ? "XML" : "CSV") << ", threads " << threads;
        }
    }
}

} // namespace
