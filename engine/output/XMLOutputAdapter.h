#pragma once

#include "engine/output/OutputAdapter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nxedi {

//! A flat XML document (output format 10): `<EDI>` holding one `<Line>` per row, which holds one element per
//! non-null value, named after its column. No declaration, no indentation, no attributes; `<EDI>`, `</EDI>`
//! and every value element end with CR LF, `<Line>` and `</Line>` with LF.
//!
//! The file is well-formed XML 1.0 in UTF-8 (also under XML namespaces) whatever bytes the table holds:
//! - Tag: the sanitized column name (see OutputAdapter::SanitizeName: a byte that is not part of valid UTF-8 is
//!   read as ISO-8859-1) in which every further character that cannot stand in an XML name, ":" included,
//!   becomes "_";
//!   a "_" is put in front when the first character cannot start a name (a digit, "-", "."), and an empty
//!   name becomes "_".
//! - Value: & < > " ' are written as &amp; &lt; &gt; &quot; &apos;, LF and CR as &#xA; and &#xD; (a parser
//!   would otherwise turn CR into LF), tab and valid UTF-8 as they are, so a parser gives back exactly the
//!   value. A byte that is not part of valid UTF-8 is read as ISO-8859-1 and written as the reference to that
//!   character (0xE9 becomes &#xE9;, "é"): text in a single-byte code page stays readable and no byte is
//!   dropped. Control characters that XML 1.0 cannot carry at all (0x01-0x08, 0x0B, 0x0C, 0x0E-0x1F) and the
//!   non-characters U+FFFE and U+FFFF become the replacement character &#xFFFD;.
class XMLOutputAdapter : public OutputAdapter {
public:
    //! Creates or truncates `path` (throws like OutputAdapter).
    explicit XMLOutputAdapter(const char *path);

    void WriteColumnName(int column, const void *record, std::string_view name) override;
    void WriteValue(int column, int row, std::string_view name, const char *value) override;
    void BeginLine(int line) override;
    void EndLine(int line) override;
    void BeginDocument() override;
    void EndDocument() override;
    //! True unless a column name came without a column index.
    bool FormatsLines() const override { return linesKnown; }
    std::string_view LineStart(int line) const override;
    std::string_view LineEnd(int line) const override;
    void FormatCell(FormatBuffer &out, std::size_t index, CellText cell) const override;

    //! The bytes of the element around a non-null value of the column named `name`: its tag, opened and closed,
    //! and the line end.
    static std::uint64_t ElementBytes(std::string_view name);
    //! The bytes a non-null value takes as element text (see the class comment).
    static std::uint64_t TextBytes(CellText cell);
    //! The most TextBytes gives for each byte of a value: "&#xFFFD;" for a control character.
    static constexpr std::uint64_t kMostBytesPerByte = 8;

private:
    //! The tags of one column, worked out once from its name.
    struct ColumnTags {
        //! The column name they were made from.
        std::string name;
        //! "<tag>".
        std::string open;
        //! "</tag>" and CR LF.
        std::string close;
    };

    //! The tags for column `column` named `name`, from the cache when the name is the one seen before.
    const ColumnTags &TagsFor(int column, std::string_view name);
    //! Writes a value as element text (see the class comment).
    void WriteEscapedValue(std::string_view value);

    //! Tags by column index.
    std::vector<ColumnTags> tags;
    //! Column indices of the names given to WriteColumnName, in order: the columns of FormatCell's indices.
    std::vector<std::size_t> lineTags;
    bool linesKnown = true;
    //! Tags of a column whose index cannot be cached (negative).
    ColumnTags scratch;
};

} // namespace nxedi
