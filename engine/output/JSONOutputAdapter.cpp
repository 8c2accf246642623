/*
 * Gives the base's six pure virtual table operations empty bodies, so that the class can be
 * instantiated while content arrives only through WriteText.
 */
#include "engine/output/JSONOutputAdapter.h"

namespace nxedi {

// False reports the horizontal layout through IsVertical(); `lines` is only kept for IsLines() and
// changes no byte here.
JSONOutputAdapter::JSONOutputAdapter(const char *path, bool lines) : OutputAdapter(path, false), lines(lines) {}

void JSONOutputAdapter::WriteColumnName(int, const void *, std::string_view) {}

void JSONOutputAdapter::WriteValue(int, int, std::string_view, const char *) {}

void JSONOutputAdapter::BeginLine(int) {}

void JSONOutputAdapter::EndLine(int) {}

void JSONOutputAdapter::BeginDocument() {}

void JSONOutputAdapter::EndDocument() {}

} // namespace nxedi
