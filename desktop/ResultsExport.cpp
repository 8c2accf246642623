/*
 * Replays the stored results through the engine's output writers, which decide the format.
 * ExportColumns first splits each grid label back into segment and field name and finds the fields
 * whose empty cells are nulls. ExportResults then takes those columns by position and walks the
 * store field by field for a vertical writer, record by record for the others. The store is only
 * read.
 */
#include "desktop/ResultsExport.h"

#include "desktop/CellStore.h"
#include "engine/output/CSVOutputAdapter.h"
#include "engine/output/XMLOutputAdapter.h"
#include "storage/TableMapField.h"
#include "storage/TableMappings.h"

#include <algorithm>
#include <memory>

namespace nxgui {

namespace {

// Stops at the first filled cell. A store without records gives true.
bool EveryCellEmpty(const CellStore &store, int field) {
    for (int record = 0; record < store.RecordCount(); ++record) {
        if (!store.Cell(record, field).empty())
            return false;
    }
    return true;
}

// The first flag of the CSV writer selects the vertical layout. Xml leaves the switch for the last
// return, so a writer is made on every path.
std::unique_ptr<nxedi::OutputAdapter> CreateWriter(ExportFormat format, const std::string &path) {
    switch (format) {
    case ExportFormat::Csv:
        return std::make_unique<nxedi::CSVOutputAdapter>(path.c_str(), false, true);
    case ExportFormat::CsvVertical:
        return std::make_unique<nxedi::CSVOutputAdapter>(path.c_str(), true, true);
    case ExportFormat::Xml:
        break;
    }
    return std::make_unique<nxedi::XMLOutputAdapter>(path.c_str());
}

//! The NUL-terminated value of a cell as the writers take it; null for a null value. Valid until the next call.
class CellReader {
public:
    // Keeps references only: the store and the columns must outlive the reader.
    CellReader(const CellStore &store, const std::vector<ExportColumn> &columns) : store(store), columns(columns) {}

    const char *operator()(int record, int field) {
        const std::string_view cell = store.Cell(record, field);
        if (cell.empty() && columns[static_cast<std::size_t>(field)].nullWhenEmpty)
            return nullptr;
        // A view need not end in NUL, so its bytes are copied to a string that does. The one
        // buffer is reused from cell to cell.
        text.assign(cell);
        return text.c_str();
    }

private:
    const CellStore &store;
    const std::vector<ExportColumn> &columns;
    std::string text;
};

} // namespace

std::vector<ExportColumn> ExportColumns(const CellStore &store, const nxedi::TableMappings *map) {
    std::vector<ExportColumn> columns;
    for (int field = 0; field < store.FieldCount(); ++field) {
        // Segment tags hold no "_": the label's first one ends the segment name.
        const std::string &label = store.FieldLabel(field);
        // "N1_City_Name" gives the segment "N1" and the name "City_Name". A label without "_" is
        // all name, with an empty segment.
        const std::size_t separator = label.find('_');
        const std::string segment = separator == std::string::npos ? std::string() : label.substr(0, separator);
        ExportColumn column;
        column.name = separator == std::string::npos ? label : label.substr(separator + 1);
        // The first map field with the same segment and name decides, and later ones of that name
        // are not looked at. Without a map or a match the column keeps its default, and empty
        // cells are written as empty texts.
        for (int i = 0; map != nullptr && i < map->FieldCount(); ++i) {
            const nxedi::TableMapField &candidate = *map->Field(i);
            if (candidate.SegmName() == segment && candidate.FieldName() == column.name) {
                column.nullWhenEmpty = candidate.Repeat() == 1 && EveryCellEmpty(store, field);
                break;
            }
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

void ExportResults(const CellStore &store, const std::vector<ExportColumn> &columns, ExportFormat format,
                   const std::string &path) {
    const std::unique_ptr<nxedi::OutputAdapter> writer = CreateWriter(format, path);
    // The smaller count, so that neither the store nor the columns are read past their end.
    const int fields = std::min(store.FieldCount(), static_cast<int>(columns.size()));
    const int records = store.RecordCount();
    CellReader cell(store, columns);
    // The calls a run's table makes, in its order (see OutputAdapter): the writer decides the bytes.
    writer->BeginDocument();
    if (writer->IsVertical()) {
        for (int field = 0; field < fields; ++field) {
            const std::string &name = columns[static_cast<std::size_t>(field)].name;
            writer->WriteColumnName(field, nullptr, name);
            writer->BeginLine(field);
            for (int record = 0; record < records; ++record)
                writer->WriteValue(field, record, name, cell(record, field));
            // A vertical line ends with the next field's number, a record line with its own: field
            // 0 is BeginLine(0) and EndLine(1), record 0 is BeginLine(0) and EndLine(0).
            writer->EndLine(field + 1);
        }
    } else {
        for (int field = 0; field < fields; ++field)
            writer->WriteColumnName(field, nullptr, columns[static_cast<std::size_t>(field)].name);
        for (int record = 0; record < records; ++record) {
            writer->BeginLine(record);
            for (int field = 0; field < fields; ++field)
                writer->WriteValue(field, record, columns[static_cast<std::size_t>(field)].name, cell(record, field));
            writer->EndLine(record);
        }
    }
    writer->EndDocument();
    writer->Close();
}

} // namespace nxgui
