/*
 * Formats SQL through SQLite's allocator and pairs each text with sqlite3_free, the release that
 * memory from sqlite3_vmprintf requires.
 */
#include "storage/SqlText.h"

#include "storage/ExceptionSl.h"

#include <sqlite3.h>

namespace nxsl {

void FreeSqlText::operator()(char *text) const noexcept {
    sqlite3_free(text);
}

SqlText FormatSql(const char *format, va_list arguments) {
    SqlText text(sqlite3_vmprintf(format, arguments));
    if (!text)
        throw ExceptionSl(SQLITE_NOMEM, {}, format ? format : "");
    return text;
}

} // namespace nxsl
