/*
 * Runs SQL text through SQLite's prepare, step and finalize cycle. Prepare and Exists format their
 * arguments and hand the text to PrepareText, which compiles it and keeps it for error messages.
 * Step must come before the getters: it fetches a row and, the first time, caches the column names
 * that ColumnIndex searches for lookups by name.
 */
#include "storage/Query.h"

#include "storage/Connection.h"
#include "storage/ExceptionSl.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>

namespace nxsl {

namespace {

bool EqualIgnoringCase(const std::string &left, const char *right) {
    const std::size_t length = std::strlen(right);
    if (left.size() != length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        // toupper is undefined for negative values other than EOF, hence the casts to unsigned
        // char.
        if (std::toupper(static_cast<unsigned char>(left[i])) != std::toupper(static_cast<unsigned char>(right[i])))
            return false;
    }
    return true;
}

} // namespace

void Query::FinalizeStatement::operator()(sqlite3_stmt *statement) const noexcept {
    sqlite3_finalize(statement);
}

Query::Query(Connection &connection) : connection(&connection) {}

Query::~Query() = default;

void Query::Prepare(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const ArgumentsEnd end(arguments);
    // The previous statement is still alive here, so an argument may point into its current row;
    // PrepareText releases it only after formatting.
    SqlText text = FormatSql(format, arguments);
    PrepareText(std::move(text));
}

void Query::PrepareText(SqlText text) {
    Finalize();
    // A new statement has its own result columns.
    columnsRead = false;
    columnNames.clear();
    // Stored before compiling, so the failure below can quote the text.
    sql = std::move(text);

    sqlite3_stmt *compiled = nullptr;
    const int result = sqlite3_prepare_v2(connection->Handle(), sql.get(), static_cast<int>(std::strlen(sql.get())),
                                          &compiled, nullptr);
    statement.reset(compiled);
    if (result != SQLITE_OK)
        throw connection->Failure(result, {}, sql.get());
}

bool Query::Step() {
    // Without a statement, SQLite answers SQLITE_MISUSE, which throws below; the text may then be
    // null too.
    const int result = sqlite3_step(statement.get());
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        throw connection->Failure(result, {}, sql ? sql.get() : "");
    // Names are read after stepping because SQLite may recompile the statement on its first step
    // when the schema has changed, which can alter the columns of a SELECT *.
    if (!columnsRead) {
        const int count = sqlite3_column_count(statement.get());
        columnNames.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const char *name = sqlite3_column_name(statement.get(), i);
            columnNames.emplace_back(name ? name : "");
        }
        columnsRead = true;
    }
    return result == SQLITE_ROW;
}

bool Query::Exists(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const ArgumentsEnd end(arguments);
    SqlText text = FormatSql(format, arguments);
    PrepareText(std::move(text));
    const bool found = Step();
    Finalize();
    return found;
}

// The cached column names stay until the next PrepareText.
void Query::Finalize() {
    statement.reset();
    sql.reset();
}

int Query::ColumnIndex(const char *name) const {
    for (std::size_t i = 0; i < columnNames.size(); ++i) {
        // A request for "usageFlag" thus finds a column reported as "usageflag".
        if (EqualIgnoringCase(columnNames[i], name))
            return static_cast<int>(i);
    }
    throw ExceptionSl(0, messages::UnknownColumn, name);
}

int Query::GetInt(int column) const {
    // An SQL NULL reads as 0, so max(mapid) over an empty table gives 0 and the first map is
    // numbered 1.
    return sqlite3_column_int(statement.get(), column);
}

double Query::GetDouble(int column) const {
    return sqlite3_column_double(statement.get(), column);
}

std::int64_t Query::GetInt64(int column) const {
    return sqlite3_column_int64(statement.get(), column);
}

const void *Query::GetBlob(int column) const {
    return sqlite3_column_blob(statement.get(), column);
}

const char *Query::GetText(int column) const {
    return reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), column));
}

const char *Query::GetTextOrEmpty(int column) const {
    const char *text = GetText(column);
    return text ? text : "";
}

} // namespace nxsl
