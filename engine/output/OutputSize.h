#pragma once

#include "engine/output/OutputAdapter.h"

#include <cstdint>
#include <string_view>

namespace nxedi {

//! What the bytes of an output file come to in one layout, told from the table's columns and cells without
//! writing them: the table adds up its cells through it before the file is opened. The counts are those of the
//! bytes the adapter of that layout writes, byte for byte.
class OutputSize {
public:
    //! The layouts of the adapters that write bytes.
    enum class Layout {
        CsvWithNames,    //!< horizontal CSV with a line of column names
        CsvWithoutNames, //!< horizontal CSV, data lines only
        CsvVertical,     //!< CSV, one line per column
        Xml,             //!< flat XML
    };

    explicit OutputSize(Layout layout) : layout(layout) {}

    //! The bytes that come of the layout itself for `rows` rows and `columns` included columns: the document's
    //! start and end, the lines' starts and ends, and the separators between names and cells.
    std::uint64_t FixedBytes(std::uint64_t rows, std::uint64_t columns) const;
    //! The bytes the name of an included column takes (none where the layout writes no names).
    std::uint64_t NameBytes(std::string_view name) const;
    //! The bytes each non-null cell of the column named `name` takes besides its value's text (quotes, tags).
    std::uint64_t CellBytes(std::string_view name) const;
    //! The bytes a non-null value's text takes.
    std::uint64_t ValueBytes(CellText cell) const;
    //! ValueBytes of a value is at most MostBytesPerValue() and MostBytesPerByte() for each byte of its text.
    std::uint64_t MostBytesPerValue() const;
    std::uint64_t MostBytesPerByte() const;

private:
    Layout layout;
};

} // namespace nxedi
