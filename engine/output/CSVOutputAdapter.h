#pragma once

#include "engine/output/OutputAdapter.h"

#include <cstdint>

namespace nxedi {

//! Comma-separated text in three layouts: horizontal with a line of column names (output format 1), horizontal
//! data lines only (2), and vertical, one line per column that starts with its name (4).
//!
//! Every name and value is enclosed in double quotes, and a double quote inside it is doubled (RFC 4180), so a
//! CSV reader gives back exactly the value; a null value leaves an empty, unquoted field. Names are sanitized
//! first (see OutputAdapter::SanitizeName). Lines end with CR LF, written before the next line: the file stops
//! after the last field of its last line.
class CSVOutputAdapter : public OutputAdapter {
public:
    //! Creates or truncates `path` (throws like OutputAdapter). `headerRow` asks for the line of column names in
    //! the horizontal layout; the vertical layout always starts its lines with the names.
    CSVOutputAdapter(const char *path, bool vertical, bool headerRow);

    void WriteColumnName(int column, const void *record, std::string_view name) override;
    void WriteValue(int column, int row, std::string_view name, const char *value) override;
    void BeginLine(int line) override;
    void EndLine(int line) override;
    void BeginDocument() override;
    void EndDocument() override;
    //! True for the horizontal layouts.
    bool FormatsLines() const override { return !IsVertical(); }
    std::string_view LineStart(int line) const override;
    void FormatCell(FormatBuffer &out, std::size_t index, CellText cell) const override;

    //! The bytes a column name takes where it is written: sanitized, in double quotes.
    static std::uint64_t NameBytes(std::string_view name);
    //! The bytes a non-null value takes: in double quotes, each double quote inside it doubled.
    static std::uint64_t ValueBytes(CellText cell);
    //! The most ValueBytes gives for a value: its two quotes, and two bytes for each of its bytes (a double quote).
    static constexpr std::uint64_t kMostBytesPerValue = 2;
    static constexpr std::uint64_t kMostBytesPerByte = 2;

private:
    //! Writes `text` in double quotes, doubling each double quote inside it.
    void WriteQuoted(std::string_view text);

    //! Write a first line with the column names (horizontal layout).
    bool headerRow;
    //! No WriteColumnName call has been made yet.
    bool firstName = true;
    //! No WriteValue call has been made yet.
    bool firstValue = true;
    //! Column index of the first WriteValue call: horizontal lines put a comma before every other column.
    int firstColumn = 0;
};

} // namespace nxedi
