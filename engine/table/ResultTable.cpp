#include "engine/table/ResultTable.h"

#include "engine/output/OutputAdapter.h"
#include "engine/sink/EventSink.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/table/TableLines.h"
#include "storage/TableMapField.h"
#include "storage/TableMappings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace nxedi {

ResultTable::ResultTable() = default;
ResultTable::~ResultTable() = default;

// A block of candidates is a block of columns in size, so that the columns take the memory the candidates leave.
static_assert(sizeof(TableColumn) * 64 == sizeof(TableLoopField) * 128);

std::size_t ResultTable::FindLoopField(std::string_view name) const {
    return loopIndex.Find(name, [&](std::size_t i) -> const std::string & { return loopFields[i].GetName(); });
}

void ResultTable::AddLoopOccurrence(const std::string &name) {
    const std::size_t found = FindLoopField(name);
    if (found != NameIndex::NotFound) {
        loopFields[found].Increment();
        return;
    }
    CountLoopName(loopNames.emplace_back(name));
}

void ResultTable::AddLoopOccurrence(const TableMapField &field) {
    const std::size_t found = FindLoopField(field.FieldName());
    if (found != NameIndex::NotFound) {
        loopFields[found].Increment();
        return;
    }
    CountLoopName(field.FieldName());
}

void ResultTable::CountLoopName(const std::string &name) {
    loopFields.EmplaceBack(name);
    loopIndex.AddIfFirst(loopFields.Size() - 1,
                         [&](std::size_t i) -> const std::string & { return loopFields[i].GetName(); });
}

void ResultTable::BuildColumns(TableMappings &mappings, EventSink &) {
    // 1) The key: the map's stored loop field when it has one, else the most frequent candidate. Among equal
    //    counts the earliest candidate wins, so that a row starts at the first element of a line segment.
    keyName.clear();
    if (mappings.HasLoopField()) {
        if (FindLoopField(mappings.LoopFieldName()) != NameIndex::NotFound)
            keyName = mappings.LoopFieldName();
    } else {
        int best = 0;
        for (std::size_t i = 0; i < loopFields.Size(); ++i) {
            const TableLoopField &candidate = loopFields[i];
            if (candidate.GetCount() > best) {
                best = candidate.GetCount();
                keyName = candidate.GetName();
            }
        }
    }
    // The candidates have done their part; their blocks are as large as the columns' blocks, which take their
    // place.
    loopFields.Clear();
    loopNames = std::deque<std::string>();
    loopIndex.Clear();
    // 2) One column per used map field, in map order. Occurrence fields follow their first columns, and only
    //    in a run that fills them.
    occurrenceMap = mappings.IsRepeats() ? &mappings : nullptr;
    occurrences.clear();
    for (int i = 0; i < mappings.FieldCount(); ++i) {
        const TableMapField *field = mappings.Field(i);
        if (TableMappings::OccurrenceOf(field->FieldName()) == 0 &&
            mappings.IsFieldUsed(field->SegmName(), field->FieldName()))
            AddColumn(*field, i);
    }
    if (occurrenceMap != nullptr)
        AddOccurrenceColumns(mappings);
    // 3) The first row.
    rowCount = 1;
    keyColumn = keyName.empty() ? -1 : FindColumn(keyName);
}

int ResultTable::AddColumn(const TableMapField &field, int mapPosition) {
    TableColumn &column = columns.EmplaceBack(field);
    column.SetUsage(field.Usage());
    column.SetUseAny(field.Repeat() == 1);
    column.mapPosition = mapPosition;
    const int position = static_cast<int>(columns.Size()) - 1;
    IndexColumn(position);
    return position;
}

void ResultTable::OrderColumns() {
    // A stored map loads ordered by segment name, then by the order of its rows, which is the order in which
    // the fields were first met; a map's new fields follow the loaded ones. Sorting the columns the same way
    // gives the first run of a new kind of file the order of every later run.
    // Each column has a map position of its own, so the order is total.
    std::vector<std::size_t> from(columns.Size());
    for (std::size_t i = 0; i < from.size(); ++i)
        from[i] = i;
    // An occurrence column takes its first column's map position and goes right after it, in occurrence order;
    // one the user left out goes last, and then out of the table.
    const auto number = [&](std::size_t i) { return i < occurrences.size() ? occurrences[i].number : 1; };
    const auto leftOut = [&](std::size_t i) { return number(i) > 1 && columns[i].GetUsage() != 1; };
    std::sort(from.begin(), from.end(), [&](std::size_t i, std::size_t j) {
        if (leftOut(i) != leftOut(j))
            return leftOut(j);
        const TableColumn &a = columns[i];
        const TableColumn &b = columns[j];
        const int bySegment = a.GetSegmentName().compare(b.GetSegmentName());
        if (bySegment != 0)
            return bySegment < 0;
        if (a.mapPosition != b.mapPosition)
            return a.mapPosition < b.mapPosition;
        return number(i) < number(j);
    });
    std::size_t kept = columns.Size();
    while (kept > 0 && leftOut(from[kept - 1]))
        --kept;
    columns.Permute(from);
    columns.Resize(kept);
    // Positions have changed: occurrence columns take no more values.
    occurrences = std::vector<Occurrence>();
    occurrenceMap = nullptr;
    // The index goes until it is asked for again: a table is written right after, and a wide one's index would
    // add to the memory the writing takes.
    columnIndex.Clear();
    columnsIndexed = false;
    keyColumn = -1;
    for (std::size_t i = 0; i < columns.Size() && !keyName.empty(); ++i) {
        if (columns[i].GetName() == keyName) {
            keyColumn = static_cast<int>(i);
            break;
        }
    }
}

void ResultTable::EnsureColumnIndex() const {
    if (columnsIndexed)
        return;
    columnsIndexed = true;
    for (std::size_t i = 0; i < columns.Size(); ++i)
        IndexColumn(static_cast<int>(i));
}

void ResultTable::IndexColumn(int position) const {
    if (!columnsIndexed)
        return;
    columnIndex.AddIfFirst(static_cast<std::size_t>(position),
                           [&](std::size_t i) -> const std::string & { return columns[i].GetName(); });
}

int ResultTable::FindColumn(std::string_view name) const {
    EnsureColumnIndex();
    const std::size_t found =
        columnIndex.Find(name, [&](std::size_t i) -> const std::string & { return columns[i].GetName(); });
    return found == NameIndex::NotFound ? -1 : static_cast<int>(found);
}

int ResultTable::ColumnFor(TableMappings &mappings, const std::string &name) {
    const int existing = FindColumn(name);
    if (existing >= 0)
        return existing;
    // A used field met for the first time after the loop-detection window gets its column now, empty in the
    // rows before, so that the first run of a new kind of file already shows every value.
    for (int i = mappings.FieldCount() - 1; i >= 0; --i) {
        const TableMapField *field = mappings.Field(i);
        if (field->FieldName() != name)
            continue;
        if (!mappings.IsFieldUsed(field->SegmName(), field->FieldName()))
            return -1;
        const int position = AddColumn(*field, i);
        if (name == keyName)
            keyColumn = position;
        return position;
    }
    return -1;
}

bool ResultTable::SetFieldValue(TableMappings &mappings, const std::string &name, std::string_view value,
                                EventSink &sink) {
    const int column = ColumnFor(mappings, name);
    if (column < 0)
        return false;
    SetColumnValue(column, value, sink);
    return true;
}

namespace {
constexpr std::uint32_t copiedText = 0x80000000u;
//! U+FFFD in UTF-8, which stands for a NUL byte of a value.
constexpr std::string_view kNulReplacement = "\xEF\xBF\xBD";
} // namespace

void ResultTable::SetColumnValue(int position, std::string_view value, EventSink &sink) {
    TableColumn &column = columns[static_cast<std::size_t>(position)];
    if (value.empty()) {
        Place(column, position, value, 0, sink);
        return;
    }
    // Copied values are mostly translated codes, which repeat row after row: a value equal to the column's last
    // copy shares it.
    bool same = false;
    if (column.lastCopied != 0) {
        const CellText last = RefText(column.lastCopied);
        same = std::string_view(last.data, last.size) == value;
    }
    if (!same)
        column.lastCopied = copiedText | StoreText(value);
    Place(column, position, value, column.lastCopied, sink);
}

void ResultTable::SetColumnToken(int position, const EdiDocument &document, int token, EventSink &sink) {
    SetColumnTokenView(position, document, document.GetTokenView(token), sink);
}

// References go to one document; a value of any other is copied, and so is every value of a document that holds
// NUL bytes, which copied texts keep in another form. A reference is where the value starts: the document finds its
// end again from there, so the table does not need the document's tokens any more.
std::uint32_t ResultTable::StartIn(const EdiDocument &document, std::string_view value) {
    return value.data() == nullptr ? 0 : static_cast<std::uint32_t>(value.data() - document.Bytes().Data());
}

bool ResultTable::IsReference(const EdiDocument &document, std::string_view value) {
    const std::uint32_t start = StartIn(document, value);
    return !document.HasNulBytes() && (start & copiedText) == 0 && document.IsValueAt(start, value.size());
}

void ResultTable::SetColumnTokenView(int position, const EdiDocument &document, std::string_view value,
                                     EventSink &sink) {
    if (!IsReference(document, value)) {
        SetColumnValue(position, value, sink);
        return;
    }
    SetColumnReference(position, document, value, sink);
}

void ResultTable::SetColumnReference(int position, const EdiDocument &document, std::string_view value,
                                     EventSink &sink) {
    if (source != nullptr && source != &document) {
        SetColumnValue(position, value, sink);
        return;
    }
    source = &document;
    Place(columns[static_cast<std::size_t>(position)], position, value, StartIn(document, value), sink);
}

// A referenced value is the document's bytes that IsReference found again from the value's start; a copy may be
// longer than the value (see StoreText).
inline std::uint32_t ResultTable::TextLength(std::string_view value, std::uint32_t ref) const {
    if ((ref & copiedText) == 0)
        return static_cast<std::uint32_t>(value.size());
    std::uint32_t length = 0;
    std::memcpy(&length, texts.Data() + (ref & ~copiedText) - sizeof length, sizeof length);
    return length;
}

inline void ResultTable::Place(TableColumn &column, int position, std::string_view value, std::uint32_t ref,
                               EventSink &sink) {
    const bool isKey = position == keyColumn;
    if (rowCount == 0)
        rowCount = 1;
    if (column.HasValue(rowCount - 1)) {
        // A column keeps the first value of a row; only the key's next value starts a new row. With the repeats
        // switch, another value goes to an occurrence column.
        if (!isKey) {
            if (occurrenceMap != nullptr)
                PlaceOccurrence(position, value, ref, TextLength(value, ref), sink);
            else
                NotWritten(column, value, sink);
            return;
        }
        ++rowCount;
    }
    column.lastSetRow = rowCount - 1;
    if (!value.empty())
        column.entries.PushBack(rowCount - 1, ref, TextLength(value, ref));
    if (sink.IsDebug())
        ShowPlaced(column, isKey, value, sink);
}

void ResultTable::ShowPlaced(const TableColumn &column, bool isKey, std::string_view value, EventSink &sink) {
    std::string message = isKey ? "Key field: " : "field: ";
    message.append(column.GetName()).append(" = [").append(value).append("]");
    sink.OnDebugMessage(message);
}

// A value equal to the one the row keeps loses nothing; any other is counted, and named when details are shown.
void ResultTable::NotWritten(const TableColumn &column, std::string_view value, EventSink &sink) {
    if (value.empty())
        return;
    if (value == RowText(column))
        return;
    ++valuesNotWritten;
    if (sink.IsDebug()) {
        std::string message = "Value not written: ";
        message.append(column.GetName()).append(" = [").append(value).append("], segment ");
        message += std::to_string(segmentNumber);
        sink.OnDebugMessage(message);
    }
}

const char *ResultTable::Text(const TableColumn &column, std::uint32_t ref) const {
    if (ref & copiedText)
        return texts.Data() + (ref & ~copiedText);
    // A document value is made into text once for as long as the column keeps showing it.
    if (!column.shown)
        column.shown = std::make_unique<TableColumn::Shown>();
    TableColumn::Shown &shown = *column.shown;
    if (shown.ref != ref) {
        shown.text.assign(source->ValueAt(ref));
        shown.ref = ref;
    }
    return shown.text.c_str();
}

std::string_view ResultTable::RowText(const TableColumn &column) const {
    const std::size_t count = column.entries.Size();
    if (count == 0 || column.entries.Row(count - 1) != rowCount - 1)
        return {};
    return Text(column, column.entries.Ref(count - 1));
}

std::uint32_t ResultTable::StoreText(std::string_view value) {
    // Texts end at NUL, so a NUL byte inside a value is kept as U+FFFD and every byte after it stays.
    std::string replaced;
    if (std::memchr(value.data(), '\0', value.size()) != nullptr) {
        for (char c : value) {
            if (c == '\0')
                replaced += kNulReplacement;
            else
                replaced += c;
        }
        value = replaced;
    }
    // Each text is kept after its length, so that it is written without measuring it again.
    const std::size_t at = texts.Size();
    const std::size_t end = at + sizeof(std::uint32_t) + value.size() + 1;
    if (end > copiedText)
        throw std::bad_alloc();
    if (end > texts.Capacity())
        texts.Reserve(std::max(texts.Capacity() * 2, end + 4096));
    texts.Resize(end);
    const auto length = static_cast<std::uint32_t>(value.size());
    std::memcpy(texts.Data() + at, &length, sizeof length);
    std::copy(value.begin(), value.end(), texts.Data() + at + sizeof length);
    texts[end - 1] = '\0';
    return static_cast<std::uint32_t>(at + sizeof length);
}

CellText ResultTable::RefText(std::uint32_t ref) const {
    if (ref & copiedText) {
        const char *text = texts.Data() + (ref & ~copiedText);
        std::uint32_t length = 0;
        std::memcpy(&length, text - sizeof length, sizeof length);
        return {text, length};
    }
    const std::string_view view = source->ValueAt(ref);
    return {view.data(), view.size()};
}

std::size_t ResultTable::EntriesUpTo(const TableColumn &column, int row) {
    return column.entries.UpTo(row);
}

// A cell without a value is null in a column that shows the nearest value, and empty text in any other.
const char *ResultTable::ShownText(const TableColumn &column, std::size_t upTo, int row) const {
    const std::size_t shown = column.entries.Shown(upTo, row, column.IsUseAny());
    if (shown == TableEntries::kNone)
        return column.IsUseAny() ? nullptr : "";
    return Text(column, column.entries.Ref(shown));
}

const char *ResultTable::CellValue(int position, int row) const {
    const TableColumn &column = columns[static_cast<std::size_t>(position)];
    return ShownText(column, EntriesUpTo(column, row), row);
}

void ResultTable::Write(OutputAdapter &adapter, EventSink &sink) {
    OrderColumns();
    const int columnCount = GetColumnCount();
    // Rows are visited in order, so each column keeps how many of its entries lie at or before the row; only the
    // layouts that visit cell by cell need these.
    std::vector<std::uint32_t> seen;
    auto cell = [&](const TableColumn &column, int c, int row) -> const char * {
        std::uint32_t &upTo = seen[static_cast<std::size_t>(c)];
        const std::size_t size = column.entries.Size();
        while (upTo < size && column.entries.Row(upTo) <= row)
            ++upTo;
        return ShownText(column, upTo, row);
    };
    auto restart = [&] { seen.assign(static_cast<std::size_t>(columnCount), 0); };
    auto written = [](const TableColumn &column) { return column.GetUsage() == 1; };

    adapter.BeginDocument();
    if (adapter.IsVertical()) {
        restart();
        for (int c = 0; c < columnCount; ++c) {
            const TableColumn &column = columns[static_cast<std::size_t>(c)];
            if (written(column))
                adapter.WriteColumnName(c, &column, column.GetName());
            adapter.BeginLine(c);
            if (written(column)) {
                for (int r = 0; r < rowCount; ++r)
                    adapter.WriteValue(c, r, column.GetName(), cell(column, c, r));
            }
            adapter.EndLine(c + 1);
        }
    } else if (adapter.FormatsLines()) {
        std::size_t lineCount = 0;
        for (std::size_t c = 0; c < columns.Size(); ++c)
            lineCount += written(columns[c]) ? 1 : 0;
        std::vector<const TableColumn *> lineColumns;
        lineColumns.reserve(lineCount);
        for (int c = 0; c < columnCount; ++c) {
            const TableColumn &column = columns[static_cast<std::size_t>(c)];
            if (!written(column))
                continue;
            adapter.WriteColumnName(c, &column, column.GetName());
            lineColumns.push_back(&column);
        }
        TableLines(*this, std::move(lineColumns))
            .Write(adapter, rowCount, lineThreads > 0 ? lineThreads : TableLines::DefaultThreads());
    } else {
        restart();
        for (int c = 0; c < columnCount; ++c) {
            const TableColumn &column = columns[static_cast<std::size_t>(c)];
            if (written(column))
                adapter.WriteColumnName(c, &column, column.GetName());
        }
        for (int r = 0; r < rowCount; ++r) {
            adapter.BeginLine(r);
            for (int c = 0; c < columnCount; ++c) {
                const TableColumn &column = columns[static_cast<std::size_t>(c)];
                if (written(column))
                    adapter.WriteValue(c, r, column.GetName(), cell(column, c, r));
            }
            adapter.EndLine(r);
        }
    }
    adapter.EndDocument();

    if (!sink.IsTableShown())
        return;
    for (int c = 0; c < columnCount; ++c) {
        const TableColumn &column = columns[static_cast<std::size_t>(c)];
        if (written(column))
            sink.OnColumn(c, column.GetSegmentName(), column.GetName());
    }
    restart();
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            const TableColumn &column = columns[static_cast<std::size_t>(c)];
            if (written(column))
                sink.OnCell(c, r, column.GetName(), cell(column, c, r));
        }
    }
}

} // namespace nxedi
