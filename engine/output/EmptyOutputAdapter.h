#pragma once

#include "engine/output/OutputAdapter.h"

namespace nxedi {

//! Output format 5, a dry run: writes nothing, but the file is still created (or truncated to zero bytes), so
//! an earlier output of the same name does not survive the run.
class EmptyOutputAdapter : public OutputAdapter {
public:
    //! Creates or truncates `path` (throws like OutputAdapter).
    explicit EmptyOutputAdapter(const char *path);

    void WriteColumnName(int column, const void *record, std::string_view name) override;
    void WriteValue(int column, int row, std::string_view name, const char *value) override;
    void BeginLine(int line) override;
    void EndLine(int line) override;
    void BeginDocument() override;
    void EndDocument() override;
};

} // namespace nxedi
