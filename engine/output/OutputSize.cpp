#include "engine/output/OutputSize.h"

#include "engine/output/CSVOutputAdapter.h"
#include "engine/output/XMLOutputAdapter.h"

namespace nxedi {

namespace {

//! CR LF, which ends every CSV line but the last.
constexpr std::uint64_t kLineEnd = 2;
//! "<EDI>" and "</EDI>", each with CR LF.
constexpr std::uint64_t kXmlDocument = 7 + 8;
//! "<Line>" and "</Line>", each with LF.
constexpr std::uint64_t kXmlLine = 7 + 8;

} // namespace

std::uint64_t OutputSize::FixedBytes(std::uint64_t rows, std::uint64_t columns) const {
    // A comma between two cells of a line, and between two names of the line of names.
    const std::uint64_t commas = columns > 0 ? columns - 1 : 0;
    switch (layout) {
    case Layout::CsvWithNames:
        // Every data line starts with the line end of the line before it, the line of names included.
        return commas + rows * (kLineEnd + commas);
    case Layout::CsvWithoutNames:
        return (rows > 0 ? (rows - 1) * kLineEnd : 0) + rows * commas;
    case Layout::CsvVertical:
        // A line per included column, its name and a comma before each of its cells.
        return commas * kLineEnd + columns * rows;
    case Layout::Xml:
        return kXmlDocument + rows * kXmlLine;
    }
    return 0;
}

std::uint64_t OutputSize::NameBytes(std::string_view name) const {
    return layout == Layout::Xml || layout == Layout::CsvWithoutNames ? 0 : CSVOutputAdapter::NameBytes(name);
}

std::uint64_t OutputSize::CellBytes(std::string_view name) const {
    // CSV quotes come with the value's text.
    return layout == Layout::Xml ? XMLOutputAdapter::ElementBytes(name) : 0;
}

std::uint64_t OutputSize::ValueBytes(CellText cell) const {
    return layout == Layout::Xml ? XMLOutputAdapter::TextBytes(cell) : CSVOutputAdapter::ValueBytes(cell);
}

std::uint64_t OutputSize::MostBytesPerValue() const {
    return layout == Layout::Xml ? 0 : CSVOutputAdapter::kMostBytesPerValue;
}

std::uint64_t OutputSize::MostBytesPerByte() const {
    return layout == Layout::Xml ? XMLOutputAdapter::kMostBytesPerByte : CSVOutputAdapter::kMostBytesPerByte;
}

} // namespace nxedi
