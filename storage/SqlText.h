#pragma once

#include <cstdarg>
#include <memory>

namespace nxsl {

//! Releases text allocated by SQLite's formatter.
struct FreeSqlText {
    void operator()(char *text) const noexcept;
};

//! A formatted SQL text owned until destruction.
using SqlText = std::unique_ptr<char, FreeSqlText>;

//! Formats with SQLite's printf (`%q`, `%Q`, `%w`, `%i`, ...). Throws ExceptionSl(SQLITE_NOMEM, "", format) when
//! SQLite cannot allocate the text.
SqlText FormatSql(const char *format, va_list arguments);

} // namespace nxsl
