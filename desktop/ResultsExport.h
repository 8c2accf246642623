#pragma once

#include <string>
#include <vector>

namespace nxedi {
class TableMappings;
}

namespace nxgui {

class CellStore;

//! The files the results can be written to: the layouts and writers of a run's output file.
enum class ExportFormat {
    Csv,         //!< CSV with a line of column names, one line per record
    CsvVertical, //!< CSV with one line per field: its name, then its values
    Xml,         //!< flat XML, one element per record
};

//! One field of the results as the run's table wrote it.
struct ExportColumn {
    //! The column name the run's file carries: the field name without the segment name the grid puts before it.
    std::string name;
    //! Empty cells are null values, which the writers leave out instead of writing an empty text.
    bool nullWhenEmpty = false;
};

//! The columns of the store's fields, with the map that made them. A grid label is the segment name, "_" and
//! the field name; the map field of that segment and name tells whether empty cells are null.
//! A run writes an empty text where a record of a field without "filled empty" has no value, and a null value in
//! every record of a "filled empty" field that has no value at all (any value fills every record): so only a
//! field whose every cell is empty and which the map marks "filled empty" has null cells.
std::vector<ExportColumn> ExportColumns(const CellStore &store, const nxedi::TableMappings *map);

//! Writes the store's records to `path` as a run writes its table in `format`, through the same writers, so the
//! file equals, byte for byte, the one the run wrote from the same table. The file appears only when complete:
//! throws nxedi::ExceptionEdi "Unable to write output file." when it cannot be written, leaving an existing file
//! at `path` as it was. `columns` holds one entry per field of the store.
void ExportResults(const CellStore &store, const std::vector<ExportColumn> &columns, ExportFormat format,
                   const std::string &path);

} // namespace nxgui
