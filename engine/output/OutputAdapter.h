#pragma once

#include "engine/output/FormatBuffer.h"
#include "engine/output/OutputFile.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace nxedi {

//! The text of one cell with its length; `data` is null for a null value.
struct CellText {
    const char *data;
    std::size_t size;
};

//! Writer of one output file: turns the finished table of a run into the bytes of the file. The table writer
//! walks the table and calls the six operations below in a fixed order; each adapter decides what those calls
//! put into the file.
//!
//! Calling order. Horizontal (IsVertical() false): BeginDocument; WriteColumnName for each included column in
//! ascending order; for each row r: BeginLine(r), WriteValue for each included column, EndLine(r); EndDocument.
//! Vertical (IsVertical() true): BeginDocument; for each column c: if included, WriteColumnName; BeginLine(c);
//! if included, WriteValue for each row; EndLine(c + 1); EndDocument. WriteValue is called for every included
//! cell, also where the value is null.
//!
//! Lifecycle and failures. The constructor opens the output (OutputFile: a regular file is written beside the
//! target and appears there only when complete) and throws ExceptionEdi "Unable to write output file." when it
//! cannot. Bytes are collected in a large buffer and written in big blocks; a failed block write throws the same
//! exception from the operation that caused it. Close() writes the rest and puts the file in place, and throws
//! when any of that fails: the run must call it before it reports success. The destructor of an adapter that
//! was not closed (a run unwinding from another failure) discards what was written, leaving an existing file at
//! the target untouched, and never throws.
//!
//! Whole lines. An adapter that can say what one horizontal line's calls would write, from state its
//! WriteColumnName calls set up, answers FormatsLines() with true; the table writer may then build the lines
//! of ranges of rows on several threads from LineStart, FormatCell and LineEnd, and hand the bytes over in row
//! order with WriteFormatted, instead of calling BeginLine, WriteValue and EndLine. The file is the same byte
//! for byte.
//!
//! The virtual operations keep a fixed slot order: destructor, WriteColumnName, WriteValue, BeginLine,
//! EndLine, BeginDocument, EndDocument, FormatsLines, LineStart, LineEnd, FormatCell.
class OutputAdapter {
public:
    virtual ~OutputAdapter();

    OutputAdapter(const OutputAdapter &) = delete;
    OutputAdapter &operator=(const OutputAdapter &) = delete;

    //! One included column's name; `record` is the table writer's column record, which no adapter reads.
    virtual void WriteColumnName(int column, const void *record, std::string_view name) = 0;
    //! One included cell; `value` is NUL-terminated and null for a repeat column that has no value anywhere.
    virtual void WriteValue(int column, int row, std::string_view name, const char *value) = 0;
    //! Starts line `line` (a row index, or a column index in the vertical layout).
    virtual void BeginLine(int line) = 0;
    //! Ends line `line` (a row index, or the column index plus one in the vertical layout).
    virtual void EndLine(int line) = 0;
    //! Before anything else.
    virtual void BeginDocument() = 0;
    //! After everything else.
    virtual void EndDocument() = 0;

    //! Whether FormatCell and the line's start and end may stand in for the calls of each horizontal line (see
    //! the class comment).
    virtual bool FormatsLines() const { return false; }
    //! What BeginLine(line) writes in a horizontal line, before its first cell.
    virtual std::string_view LineStart(int line) const;
    //! What EndLine(line) writes, after the line's last cell.
    virtual std::string_view LineEnd(int line) const;
    //! Appends to `out` what WriteValue writes in a horizontal line for the cell of the `index`-th included
    //! column (0 for the first) holding `cell` (with its length; a null `data` for a null value), with whatever
    //! separates it from the cell before. The bytes depend on nothing else, so the same cell may be formatted
    //! once and repeated. Only reads the adapter, so several threads may format at once.
    virtual void FormatCell(FormatBuffer &out, std::size_t index, CellText cell) const;
    //! Appends the bytes of lines built from LineStart, FormatCell and LineEnd, in line order. Large blocks go to the
    //! file directly, without a copy through the buffer.
    void WriteFormatted(std::string_view bytes);

    //! Whether the table is written one output line per column instead of one per row.
    bool IsVertical() const { return vertical; }

    //! Writes what is still buffered, closes the file and puts it in place. Throws ExceptionEdi "Unable to write
    //! output file." when a write, the close or putting it in place failed, now or earlier. Further calls repeat the
    //! outcome; no operation that writes may follow.
    void Close();

protected:
    //! Opens the output for `path` (bytes as given: line ends are written explicitly). Throws ExceptionEdi
    //! "Unable to write output file." when it cannot, for example an empty path or a missing folder.
    OutputAdapter(const char *path, bool vertical);

    //! Rewrites a column name in place: each of blank / < > ' " = , ) ( becomes "_", and a byte that is not part
    //! of valid UTF-8 becomes its ISO 8859-1 character (nxco::Utf8), as in every value.
    static void SanitizeName(std::string &name);

    //! Appends bytes to the file.
    void Write(std::string_view bytes) {
        if (bytes.size() <= capacity - used) {
            std::memcpy(buffer.get() + used, bytes.data(), bytes.size());
            used += bytes.size();
        } else {
            WriteThrough(bytes);
        }
    }
    //! Appends one byte to the file.
    void Write(char byte) {
        if (used < capacity) {
            buffer[used++] = byte;
        } else {
            WriteThrough(std::string_view(&byte, 1));
        }
    }

    //! Room for `count` more bytes in the buffer, written out first when needed; null when `count` exceeds what
    //! the buffer can ever hold (write through Write instead). Fill it, then call Commit with the end reached.
    char *Room(std::size_t count) {
        if (count > capacity - used) {
            if (closed || count > capacity)
                return nullptr;
            FlushBuffer();
        }
        return buffer.get() + used;
    }
    //! Takes the bytes written into the room that Room gave, up to `end`.
    void Commit(const char *end) { used = static_cast<std::size_t>(end - buffer.get()); }

private:
    //! Writes the buffer out and then `bytes`, directly when they would not fit into an empty buffer.
    void WriteThrough(std::string_view bytes);
    //! Hands the buffered bytes to the file; throws when the file refused them.
    void FlushBuffer();
    //! Throws ExceptionEdi "Unable to write output file.".
    [[noreturn]] static void ThrowUnableToWrite();

    //! The output file; unbuffered, since the adapter buffers itself.
    OutputFile file;
    //! The table is written one output line per column.
    bool vertical;
    //! Bytes not yet handed to the file.
    std::unique_ptr<char[]> buffer;
    //! Size of `buffer`; set to 0 by Close so that any later write takes the checked path.
    std::size_t capacity;
    //! Bytes of `buffer` in use.
    std::size_t used = 0;
    //! Close has run.
    bool closed = false;
    //! A write, flush or close failed.
    bool failed = false;
};

} // namespace nxedi
