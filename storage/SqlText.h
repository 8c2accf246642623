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

//! Ends a started variable argument list when it goes out of scope, also when formatting throws.
class ArgumentsEnd {
public:
    explicit ArgumentsEnd(va_list &arguments) : arguments(arguments) {}
    ArgumentsEnd(const ArgumentsEnd &) = delete;
    ArgumentsEnd &operator=(const ArgumentsEnd &) = delete;
    ~ArgumentsEnd() { va_end(arguments); }

private:
    va_list &arguments;
};

} // namespace nxsl
