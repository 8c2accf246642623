#pragma once

#include <string>

namespace nxsl {

//! Texts of the failures that the access layer itself detects (SQLite's own messages come from SQLite).
namespace messages {
inline constexpr const char *ConnectionFailed = "Connection failed.";
inline constexpr const char *UnknownColumn = "Field name does not exists.";
} // namespace messages

//! Every failure of the SQLite access layer. Thrown by value, caught by reference.
//! The user-readable text is composed once: "Error: <code>,<message>. SQL: <sql>". A failure that SQLite reported
//! also carries the database file and SQLite's description of the failure ("database is locked"), which the
//! text's fixed form has no room for: front ends show them on a line of their own (GetDetail).
class ExceptionSl {
public:
    ExceptionSl(int code, std::string message, std::string sql);
    //! As above, with the database file the failure concerns and SQLite's description of it.
    ExceptionSl(int code, std::string message, std::string sql, std::string file, std::string description);

    //! The composed text shown to users.
    const std::string &GetString() const { return text; }
    //! SQLite's result code, or 0 for a failure of the layer itself.
    int GetCode() const { return code; }
    //! The short description: SQLite's error message, a text of `messages`, or empty.
    const std::string &GetMessage() const { return message; }
    //! The SQL text that failed, or the database path or column name the failure concerns.
    const std::string &GetSql() const { return sql; }
    //! The database file the failure concerns; empty when not known.
    const std::string &GetFile() const { return file; }
    //! SQLite's own description of the failure ("database is locked", "file is not a database"); empty for a
    //! failure of the layer itself.
    const std::string &GetDescription() const { return description; }
    //! The line that goes with the text: "<file>: <description>" (the description alone when no file is known),
    //! or empty when there is no description.
    std::string GetDetail() const;
    //! The text, followed by a line end and GetDetail when there is a detail.
    std::string GetLines() const;

private:
    int code;
    std::string message;
    std::string sql;
    std::string text;
    std::string file;
    std::string description;
};

} // namespace nxsl
