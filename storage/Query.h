#pragma once

#include "storage/SqlText.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace nxsl {

class Connection;

//! One compiled statement on a Connection and the walk over its result rows. Columns are read by name
//! (letter case ignored) or by position; text and blob pointers stay valid until the next Step.
class Query {
public:
    //! An empty query on `connection`, which must outlive it.
    explicit Query(Connection &connection);
    ~Query();

    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    //! Formats with SQLite's printf and compiles the first statement of the text, replacing any statement held
    //! before. Throws ExceptionSl(result, "", the formatted text) when SQLite refuses it.
    void Prepare(const char *format, ...);
    //! Advances to the next row; false when the result is exhausted. Throws ExceptionSl(result, "", the SQL text)
    //! on any other outcome. The result's column names are known after the first call, also for an empty result.
    bool Step();
    //! Prepare, one Step, Finalize: whether the statement gives at least one row.
    bool Exists(const char *format, ...);
    //! Releases the statement and its text; nothing when there is none.
    void Finalize();

    //! Position of the first result column named `name`, ignoring letter case. Throws
    //! ExceptionSl(0, "Field name does not exists.", name) when there is none.
    int ColumnIndex(const char *name) const;
    int ColumnIndex(const std::string &name) const { return ColumnIndex(name.c_str()); }
    //! Number of columns of the current result (known after the first Step).
    int ColumnCount() const { return static_cast<int>(columnNames.size()); }

    int GetInt(int column) const;
    int GetInt(const char *name) const { return GetInt(ColumnIndex(name)); }
    double GetDouble(int column) const;
    double GetDouble(const char *name) const { return GetDouble(ColumnIndex(name)); }
    std::int64_t GetInt64(int column) const;
    std::int64_t GetInt64(const char *name) const { return GetInt64(ColumnIndex(name)); }
    //! The column's bytes, owned by SQLite until the next Step; null for an SQL NULL or an empty blob.
    const void *GetBlob(int column) const;
    const void *GetBlob(const char *name) const { return GetBlob(ColumnIndex(name)); }
    //! The column's text, owned by SQLite until the next Step; null for an SQL NULL.
    const char *GetText(int column) const;
    const char *GetText(const char *name) const { return GetText(ColumnIndex(name)); }
    //! The column's text; the empty string for an SQL NULL.
    const char *GetTextOrEmpty(int column) const;
    const char *GetTextOrEmpty(const char *name) const { return GetTextOrEmpty(ColumnIndex(name)); }

private:
    struct FinalizeStatement {
        void operator()(sqlite3_stmt *statement) const noexcept;
    };

    void PrepareText(SqlText text);

    Connection *connection;
    std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement;
    SqlText sql;
    bool columnsRead = false;
    std::vector<std::string> columnNames;
};

} // namespace nxsl
