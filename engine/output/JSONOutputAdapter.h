#pragma once

#include "engine/output/OutputAdapter.h"

#include <string_view>

namespace nxedi {

//! Output formats 11 (JSON) and 12 (JSON Lines): the file of a walk over the interchange itself, not of the table.
//! The table's calls write nothing; the walk hands its JSON text over with WriteText as it goes, and the file
//! appears when closed, as with every adapter.
class JSONOutputAdapter : public OutputAdapter {
public:
    //! Creates or truncates `path` (throws like OutputAdapter); `lines`: JSON Lines, one object per message.
    JSONOutputAdapter(const char *path, bool lines);

    void WriteColumnName(int column, const void *record, std::string_view name) override;
    void WriteValue(int column, int row, std::string_view name, const char *value) override;
    void BeginLine(int line) override;
    void EndLine(int line) override;
    void BeginDocument() override;
    void EndDocument() override;

    //! Appends JSON text to the file; throws ExceptionEdi "Unable to write output file." when the file refused it.
    void WriteText(std::string_view text) { WriteFormatted(text); }
    //! Whether the file is JSON Lines.
    bool IsLines() const { return lines; }

private:
    bool lines;
};

} // namespace nxedi
