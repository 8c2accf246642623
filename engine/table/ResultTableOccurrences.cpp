#include "engine/table/ResultTable.h"

#include "engine/sink/EventSink.h"
#include "storage/TableMapField.h"
#include "storage/TableMappings.h"

#include <algorithm>
#include <functional>
#include <string>

namespace nxedi {

// The occurrence columns of repeated values, with the repeats switch: "name (2)", "name (3)", ... of a first
// column, each a map field of its own.

void ResultTable::AddOccurrenceColumns(TableMappings &mappings) {
    for (int i = 0; i < mappings.FieldCount(); ++i) {
        const TableMapField *field = mappings.Field(i);
        std::string_view firstName;
        const int number = TableMappings::OccurrenceOf(field->FieldName(), &firstName);
        if (number == 0 || FindColumn(field->FieldName()) >= 0)
            continue;
        const int first = FindColumn(firstName);
        if (first < 0 || OccurrenceAt(first).number != 1)
            continue;
        const int position = AddColumn(*field, columns[static_cast<std::size_t>(first)].mapPosition);
        Occurrence &occurrence = OccurrenceAt(position);
        occurrence.first = first;
        occurrence.number = number;
    }
}

ResultTable::Occurrence &ResultTable::OccurrenceAt(int column) {
    if (occurrences.size() <= static_cast<std::size_t>(column))
        occurrences.resize(std::max(columns.Size(), static_cast<std::size_t>(column) + 1));
    return occurrences[static_cast<std::size_t>(column)];
}

void ResultTable::PlaceOccurrence(int position, std::string_view value, std::uint32_t ref, std::uint32_t length,
                                  EventSink &sink) {
    if (value.empty())
        return;
    const int row = rowCount - 1;
    Occurrence *state = &OccurrenceAt(position);
    if (state->row != row) {
        state->row = row;
        state->last = position;
        if (state->seen)
            state->seen->clear();
        else
            state->seen = std::make_unique<std::unordered_multimap<std::size_t, int>>();
        state->seen->emplace(std::hash<std::string_view>{}(RowText(columns[static_cast<std::size_t>(position)])),
                             position);
    }
    // A value equal to one the row keeps in the column or its occurrences loses nothing.
    const std::size_t hash = std::hash<std::string_view>{}(value);
    const auto [from, to] = state->seen->equal_range(hash);
    for (auto at = from; at != to; ++at) {
        if (RowText(columns[static_cast<std::size_t>(at->second)]) == value)
            return;
    }
    // Occurrences take values in order, so the one after the last that took a value in the row holds none.
    const int next = NextOccurrence(state->last);
    TableColumn &column = columns[static_cast<std::size_t>(next)];
    column.lastSetRow = row;
    column.entries.PushBack(row, ref, length);
    occurrenceMap->IncrementCurrentCount(column.GetName());
    state = &OccurrenceAt(position);
    state->last = next;
    state->seen->emplace(hash, next);
    if (sink.IsDebug())
        ShowPlaced(column, false, value, sink);
}

int ResultTable::NextOccurrence(int position) {
    if (const int next = OccurrenceAt(position).next; next >= 0)
        return next;
    // Copied out: making a column makes room for its occurrence data, which may move the rest.
    const int first = OccurrenceAt(position).first < 0 ? position : OccurrenceAt(position).first;
    const int number = OccurrenceAt(position).number + 1;
    const TableColumn &firstColumn = columns[static_cast<std::size_t>(first)];
    const std::string name = TableMappings::OccurrenceName(firstColumn.GetName(), number);
    int next = FindColumn(name);
    if (next < 0) {
        // Made as a new field of the map (or found there, left out by the user), with its first field's repeat
        // flag.
        const TableMapField &field =
            occurrenceMap->FieldFor(firstColumn.GetSegmentName(), name, firstColumn.IsUseAny() ? 1 : 0);
        next = AddColumn(field, firstColumn.mapPosition);
    }
    Occurrence &made = OccurrenceAt(next);
    made.first = first;
    made.number = number;
    OccurrenceAt(position).next = next;
    return next;
}

} // namespace nxedi
