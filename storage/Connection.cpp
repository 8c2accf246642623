#include "storage/Connection.h"

#include "common/FileUtil.h"
#include "storage/ExceptionSl.h"
#include "storage/SqlText.h"

#include <sqlite3.h>

namespace nxsl {

namespace {

//! SQLite's description of a failure with result `code`: the handle's own message when it is about that
//! failure (it names the table or column concerned), else the description of the code.
std::string Describe(sqlite3 *db, int code) {
    if (db != nullptr && sqlite3_errcode(db) == code) {
        const char *message = sqlite3_errmsg(db);
        if (message != nullptr && *message != '\0')
            return message;
    }
    const char *text = sqlite3_errstr(code);
    return text != nullptr ? text : "";
}

} // namespace

void Connection::CloseHandle::operator()(sqlite3 *db) const noexcept {
    sqlite3_close(db);
}

Connection::Connection() = default;

Connection::Connection(const char *path) {
    Open(path);
}

Connection::~Connection() = default;

void Connection::Open(const char *path) {
    Close();
    this->path = path ? path : "";
    sqlite3 *db = nullptr;
    const int result = sqlite3_open(path, &db);
    // SQLite hands out a handle even when opening fails; it must be closed all the same.
    std::unique_ptr<sqlite3, CloseHandle> opened(db);
    if (result != SQLITE_OK)
        throw ExceptionSl(result, messages::ConnectionFailed, this->path, this->path, Describe(opened.get(), result));
    sqlite3_busy_timeout(opened.get(), BusyTimeoutMs);
    handle = std::move(opened);
}

void Connection::RequireExisting(const std::string &path) {
    if (!nxco::FileUtil::RegularFileExists(path))
        throw ExceptionSl(SQLITE_CANTOPEN, messages::ConnectionFailed, path, path, Describe(nullptr, SQLITE_CANTOPEN));
}

void Connection::Close() {
    handle.reset();
}

int Connection::Execute(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const ArgumentsEnd end(arguments);
    SqlText text = FormatSql(format, arguments);

    char *error = nullptr;
    const int result = sqlite3_exec(handle.get(), text.get(), nullptr, nullptr, &error);
    if (result != SQLITE_OK && error != nullptr) {
        SqlText message(error);
        throw Failure(result, message.get(), text.get());
    }
    return result;
}

ExceptionSl Connection::Failure(int code, std::string message, std::string sql) const {
    return ExceptionSl(code, std::move(message), std::move(sql), path, Describe(handle.get(), code));
}

int Connection::Begin() {
    return Execute("BEGIN");
}

int Connection::BeginImmediate() {
    return Execute("BEGIN IMMEDIATE");
}

int Connection::Commit() {
    return Execute("COMMIT");
}

int Connection::Rollback() {
    return Execute("ROLLBACK");
}

} // namespace nxsl
