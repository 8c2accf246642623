#pragma once

#include "storage/ExceptionSl.h"

#include <memory>
#include <string>

struct sqlite3;

namespace nxsl {

//! One open SQLite database handle. Every operation of the stores opens its own connection and lets the
//! destructor close it, also when an exception leaves the operation.
class Connection {
public:
    //! How long a statement waits for a lock held by another connection or process before it fails with
    //! SQLite's busy code. Several batch runs may share one config.db, so a lock is waited for, not refused.
    static constexpr int BusyTimeoutMs = 10000;

    //! Throws ExceptionSl(SQLITE_CANTOPEN, "Connection failed.", path) when no file is at `path`. The programs
    //! open databases that provisioning made; opening a missing one would create it empty and hide the fault.
    static void RequireExisting(const std::string &path);

    //! A closed connection.
    Connection();
    //! Opens `path`; see `Open`.
    explicit Connection(const char *path);
    explicit Connection(const std::string &path) : Connection(path.c_str()) {}
    ~Connection();

    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    //! Opens (read-write, created when missing) the database at `path`, closing any handle held before.
    //! Throws ExceptionSl(result, "Connection failed.", path) when SQLite refuses.
    void Open(const char *path);
    //! Closes the handle; nothing when already closed. An open transaction is discarded.
    void Close();
    bool IsOpen() const { return handle != nullptr; }

    //! Formats `format` with SQLite's printf (`%q` inside single quotes for text, `%i` for integers) and runs
    //! every statement of the result. Gives SQLite's result code; throws ExceptionSl(result, SQLite's message,
    //! the formatted text) when the result is non-zero and SQLite supplied a message.
    int Execute(const char *format, ...);
    //! "BEGIN": a deferred transaction.
    int Begin();
    //! "BEGIN IMMEDIATE": a transaction that takes the write lock at once, before anything is read.
    int BeginImmediate();
    int Commit();
    int Rollback();

    //! The raw handle, for the layer's Query; null when closed.
    sqlite3 *Handle() const { return handle.get(); }
    //! The path the connection was last opened on.
    const std::string &Path() const { return path; }

    //! The failure of a statement on this connection that SQLite answered with `code`: ExceptionSl(code,
    //! message, sql) with this connection's file and SQLite's description of the failure.
    ExceptionSl Failure(int code, std::string message, std::string sql) const;

private:
    struct CloseHandle {
        void operator()(sqlite3 *db) const noexcept;
    };
    std::unique_ptr<sqlite3, CloseHandle> handle;
    std::string path;
};

} // namespace nxsl
