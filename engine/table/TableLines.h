#pragma once

#include "engine/output/OutputAdapter.h"
#include "engine/table/ResultTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nxedi {

//! The data lines of a finished table in the horizontal layout, for an adapter that formats whole lines (see
//! OutputAdapter::FormatsLines). Ranges of rows are formatted on several threads, each into a buffer of its own,
//! and handed to the adapter in row order: the file is the one the per-cell calls would write.
class TableLines {
public:
    //! The lines of the table's `columns` (the included ones, in order). The table must stay unchanged while the
    //! lines are written.
    TableLines(const ResultTable &table, std::vector<const TableColumn *> columns);

    //! Formats and writes the lines of rows 0 to rowCount - 1, formatting on up to `threads` threads (1: all on
    //! the calling thread). Throws what the adapter throws; no thread outlives the call.
    void Write(OutputAdapter &adapter, int rowCount, unsigned threads) const;

    //! Threads worth using on this machine.
    static unsigned DefaultThreads();

private:
    //! Appends the lines of rows first to last - 1 to `out`.
    void Format(const OutputAdapter &adapter, FormatBuffer &out, int first, int last) const;

    const ResultTable &table;
    std::vector<const TableColumn *> columns;
};

} // namespace nxedi
