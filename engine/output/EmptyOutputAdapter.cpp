#include "engine/output/EmptyOutputAdapter.h"

namespace nxedi {

EmptyOutputAdapter::EmptyOutputAdapter(const char *path) : OutputAdapter(path, false) {}

void EmptyOutputAdapter::WriteColumnName(int /*column*/, const void * /*record*/, std::string_view /*name*/) {}

void EmptyOutputAdapter::WriteValue(int /*column*/, int /*row*/, std::string_view /*name*/, const char * /*value*/) {}

void EmptyOutputAdapter::BeginLine(int /*line*/) {}

void EmptyOutputAdapter::EndLine(int /*line*/) {}

void EmptyOutputAdapter::BeginDocument() {}

void EmptyOutputAdapter::EndDocument() {}

} // namespace nxedi
