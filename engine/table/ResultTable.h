#pragma once

#include "engine/output/OutputAdapter.h"
#include "engine/syntax/MappedArray.h"
#include "engine/table/BlockArray.h"
#include "engine/table/TableEntries.h"

#include "storage/NameIndex.h"
#include "storage/TableMapField.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nxedi {

class EdiDocument;
class EventSink;
class OutputAdapter;
class OutputSize;
class TableMappings;

//! A candidate for the table's key: a column name and how often it occurred in the first segments.
class TableLoopField {
public:
    //! `name` is kept by reference and must outlive the candidate (a map field's name, or the table's copy).
    explicit TableLoopField(const std::string &name) : name(&name) {}
    virtual ~TableLoopField() = default;

    const std::string &GetName() const { return *name; }
    int GetCount() const { return count; }
    void Increment() { ++count; }

private:
    const std::string *name;
    int count = 1;
};

//! One output column. Rows hold at most one value each; only rows that received a non-empty value are stored,
//! in row order, so that the nearest value of a repeat column is found without scanning rows. A column is small:
//! a table may have very many, most of them empty. Its names are those of its map field.
class TableColumn {
public:
    //! The column of a map field, which must outlive the column (a store keeps its fields until its next load).
    explicit TableColumn(const TableMapField &field) : field(&field) {}

    const std::string &GetSegmentName() const { return field->SegmName(); }
    const std::string &GetName() const { return field->FieldName(); }
    //! Rows without a value of their own show the nearest value of another row.
    bool IsUseAny() const { return useAny; }
    void SetUseAny(bool flag) { useAny = flag; }
    //! Only columns with usage 1 are written (a usage outside -128..127 counts as 0).
    int GetUsage() const { return usage; }
    void SetUsage(int value) { usage = value >= INT8_MIN && value <= INT8_MAX ? static_cast<std::int8_t>(value) : 0; }

    //! Whether the row `row` (the table's current row) has received a value.
    bool HasValue(int row) const { return row >= 0 && lastSetRow == row; }

    //! The stored values. A value's reference with the top bit set is an offset into the table's own text store
    //! (NUL-terminated, after its length); otherwise it is where a value as written starts in the source
    //! document's bytes (see EdiDocument::ValueAt).
    const TableEntries &GetEntries() const { return entries; }

private:
    friend class ResultTable;
    //! The document value last made into text, and its text, NUL-terminated.
    struct Shown {
        std::uint32_t ref = UINT32_MAX;
        std::string text;
    };

    const TableMapField *field;
    mutable std::unique_ptr<Shown> shown; //!< made when a document value is first shown
    TableEntries entries;                 //!< non-empty values in row order
    int mapPosition = 0;                  //!< position of the column's field in the map
    int lastSetRow = -1;                  //!< the last row that received a value, empty or not
    std::uint32_t lastCopied = 0;         //!< the value last copied into the text store, or 0
    std::int8_t usage = 1;
    bool useAny = true;
};

//! The table a run builds from a file: one column per used map field, rows cut by the key field.
//!
//! Every repetition of the key field's value starts a new row; every other column keeps the first value it gets
//! within a row, and a different value it gets later in that row is counted as not written (GetValuesNotWritten)
//! and named in a debug message. Columns of repeat fields show the nearest value of another row where they have
//! none: first looking back to row 0, then forward.
//!
//! With the run's repeats switch, such a value goes to the column's next occurrence column instead: "name (2)",
//! "name (3)", and so on, each a map field of its own, made when first needed and written right after the
//! first column. A value equal to one the row keeps in the column or its occurrences is left out, losing
//! nothing. An occurrence field the user left out still takes its values (so the next distinct value goes to
//! the next occurrence, as in every run), but is not written.
class ResultTable {
public:
    ResultTable();
    virtual ~ResultTable();
    ResultTable(const ResultTable &) = delete;
    ResultTable &operator=(const ResultTable &) = delete;

    //! Counts one occurrence of a column name among the first segments of the file.
    void AddLoopOccurrence(const std::string &name);
    //! As AddLoopOccurrence with the field's name, which the table keeps no copy of (the field must outlive the
    //! table, as its column will).
    void AddLoopOccurrence(const TableMapField &field);
    //! Chooses the key (the map's stored loop field, else the candidate with the highest count, the earliest on
    //! ties) and creates one column per used map field, in map order. The table then has one row, and lets go of
    //! the candidates. The columns refer to the map's fields, which the map keeps until its next load.
    void BuildColumns(TableMappings &mappings, EventSink &sink);
    //! Puts a value into the column of that name. A used field without a column yet (first met after the
    //! loop-detection window) gets its column now. Gives false when the map does not use the field.
    bool SetFieldValue(TableMappings &mappings, const std::string &name, std::string_view value, EventSink &sink);
    //! As SetFieldValue, for a column whose position is already known (see FindColumn). The value is copied.
    void SetColumnValue(int column, std::string_view value, EventSink &sink);
    //! As SetColumnValue for a value that is token `token` of `document` as written (no line breaks): the table
    //! keeps a reference into the document's bytes instead of a copy, so the document must outlive the table's
    //! last read; its tokens need not.
    void SetColumnToken(int column, const EdiDocument &document, int token, EventSink &sink);
    //! As SetColumnToken, for the token's raw bytes as GetTokenView gives them (a pass has them at hand already).
    void SetColumnTokenView(int column, const EdiDocument &document, std::string_view value, EventSink &sink);
    //! As SetColumnTokenView, for a value the caller found to be one the table may refer to
    //! (IsReference): the walk on another thread looks at the document's bytes, not this one.
    void SetColumnReference(int column, const EdiDocument &document, std::string_view value, EventSink &sink);
    //! Whether the table may refer to `value`, raw bytes of `document`, instead of copying it: the document holds no
    //! NUL byte, the value starts where a reference can point and is found again from its start.
    static bool IsReference(const EdiDocument &document, std::string_view value);
    //! Position of the column of that name, or -1.
    int FindColumn(std::string_view name) const;
    //! Position of the column of that name, created now when the map uses the field; -1 when it does not.
    int ColumnFor(TableMappings &mappings, const std::string &name);

    //! The value of a cell: for a repeat column the nearest non-empty value (null when the column has none at
    //! all), otherwise the row's own value or the empty text. The text stays valid until the next read of the
    //! same column.
    const char *CellValue(int column, int row) const;
    //! Puts the columns in the map's stored order: by segment name, then in the order their fields were first
    //! met (their map order). Every run of a map thereby writes its columns in one order, the first run too.
    //! Column positions change; Write calls it first.
    void OrderColumns();
    //! Writes the table through the adapter, then shows every written column and cell to the sink.
    void Write(OutputAdapter &adapter, EventSink &sink);
    //! The bytes Write would write through an adapter of the layout of `size`, counted without writing them: each
    //! value once, times the rows that show it (the largest number where they would not fit 64 bits). Only reads
    //! the table.
    std::uint64_t OutputBytes(const OutputSize &size) const;
    //! A number never below OutputBytes, told without reading any value but a column's first: the lengths of the
    //! texts are added up as they are stored.
    std::uint64_t OutputBytesAtMost(const OutputSize &size) const;

    //! Threads that format lines in Write, where the adapter formats whole lines; by default as the machine has
    //! cores.
    void SetLineThreads(unsigned threads) { lineThreads = threads; }

    int GetRowCount() const { return rowCount; }
    //! The number of the segment whose values come next (1-based), named when a value is not written.
    void SetSegmentNumber(int number) { segmentNumber = number; }
    //! Values that the row rule left out: a non-key column already held another value in the same row.
    int GetValuesNotWritten() const { return valuesNotWritten; }
    int GetColumnCount() const { return static_cast<int>(columns.Size()); }
    const TableColumn &GetColumn(int column) const { return columns[static_cast<std::size_t>(column)]; }
    const std::string &GetKeyName() const { return keyName; }
    //! The text of a stored value with its length. Only reads the table: safe on several threads at once.
    CellText RefText(std::uint32_t ref) const;
    //! Values stored for a column, and bytes of stored text (for measurements).
    std::size_t EntryCount(int column) const { return columns[static_cast<std::size_t>(column)].entries.Size(); }
    std::size_t TextBytes() const { return texts.Size(); }
    //! The key candidates, until BuildColumns.
    int GetLoopFieldCount() const { return static_cast<int>(loopFields.Size()); }
    const TableLoopField &GetLoopField(int i) const { return loopFields[static_cast<std::size_t>(i)]; }

private:
    //! Where `value`, raw bytes of `document`, starts in them (0 for no bytes): what a reference keeps.
    static std::uint32_t StartIn(const EdiDocument &document, std::string_view value);
    //! Where an occurrence column belongs: its first column, its number (1 for a first column) and the column
    //! of the next occurrence once known (-1 before). Positions of columns, valid until OrderColumns. A first
    //! column also keeps what its occurrences hold in the row that last took a further value, so that a value
    //! goes straight to its place however many occurrences the row has: that row, the last occurrence that took a
    //! value in it, and the hashes of the row's values with the column of each.
    struct Occurrence {
        int first = -1;
        int number = 1;
        int next = -1;
        int row = -1;
        int last = -1;
        std::unique_ptr<std::unordered_multimap<std::size_t, int>> seen;
    };

    int AddColumn(const TableMapField &field, int mapPosition);
    //! The occurrence data of a column, made when first asked.
    Occurrence &OccurrenceAt(int column);
    //! Makes the columns of the map's occurrence fields whose first column exists (BuildColumns, repeats on).
    void AddOccurrenceColumns(TableMappings &mappings);
    //! Puts a value that meets `column` (at `position`) holding a value in the current row into the first of the
    //! column's occurrences that holds none, unless one of them holds the same text. `length` is TextLength's.
    [[gnu::noinline]] void PlaceOccurrence(int position, std::string_view value, std::uint32_t ref,
                                           std::uint32_t length, EventSink &sink);
    //! The column of the occurrence after the one at `position`, made (with its map field) when there is none.
    int NextOccurrence(int position);
    //! The text the current row keeps in `column`, or the empty text.
    std::string_view RowText(const TableColumn &column) const;
    //! The length of the text that `ref`, made for `value`, refers to (see RefText).
    std::uint32_t TextLength(std::string_view value, std::uint32_t ref) const;
    //! Puts a value into the current row of a column (at `position`); `ref` is kept only for a non-empty value.
    void Place(TableColumn &column, int position, std::string_view value, std::uint32_t ref, EventSink &sink);
    //! The debug message of a value placed.
    [[gnu::noinline]] static void ShowPlaced(const TableColumn &column, bool isKey, std::string_view value,
                                             EventSink &sink);
    std::uint32_t StoreText(std::string_view value);
    //! Counts a value the row rule leaves out of `column`, unless it equals the value the row keeps.
    void NotWritten(const TableColumn &column, std::string_view value, EventSink &sink);
    //! The NUL-terminated text of a stored value.
    const char *Text(const TableColumn &column, std::uint32_t ref) const;
    //! The text a cell of `row` shows, where `upTo` of the column's values lie at or before the row (see
    //! CellValue).
    const char *ShownText(const TableColumn &column, std::size_t upTo, int row) const;
    static std::size_t EntriesUpTo(const TableColumn &column, int row);
    //! OutputBytes, or with `exact` false OutputBytesAtMost.
    std::uint64_t CountOutput(const OutputSize &size, bool exact) const;

    //! Indexes `column` (appended after every indexed one) by its name, unless a column of that name is.
    void IndexColumn(int column) const;
    //! Indexes every column, when the index was let go.
    void EnsureColumnIndex() const;
    //! The candidate of that name, or NameIndex::NotFound.
    std::size_t FindLoopField(std::string_view name) const;
    //! Counts an occurrence of `name`, which a new candidate keeps by reference.
    void CountLoopName(const std::string &name);

    //! Columns and candidates are kept by value in blocks: a table may have very many, and they never move while
    //! being added. Blocks of both take 3 KiB.
    BlockArray<TableColumn, 64> columns;
    //! Name -> first column of that name. Let go when the columns are put in order for writing, made again when
    //! asked.
    mutable NameIndex columnIndex;
    mutable bool columnsIndexed = true;
    BlockArray<TableLoopField, 128> loopFields; //!< in order of first occurrence
    std::deque<std::string> loopNames;          //!< names of candidates that are no map field's
    NameIndex loopIndex;                        //!< name -> its candidate
    int rowCount = 0;
    int segmentNumber = 0;    //!< the segment whose values are being placed
    unsigned lineThreads = 0; //!< threads that format lines, 0 for as many as the machine has cores
    int valuesNotWritten = 0; //!< values left out by the row rule
    std::string keyName;
    int keyColumn = -1;
    //! With the repeats switch, the map that occurrence fields are added to; null without it.
    TableMappings *occurrenceMap = nullptr;
    //! Per column position, with the repeats switch (see Occurrence).
    std::vector<Occurrence> occurrences;
    MappedArray<char> texts;             //!< every copied value, NUL-terminated, one after another
    const EdiDocument *source = nullptr; //!< the document that referenced values come from
};

} // namespace nxedi
