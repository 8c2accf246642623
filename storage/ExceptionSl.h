#pragma once

#include <string>

namespace nxsl {

//! Texts of the failures that the access layer itself detects (SQLite's own messages come from SQLite).
namespace messages {
inline constexpr const char *ConnectionFailed = "Connection failed.";
inline constexpr const char *UnknownColumn = "Field name does not exists.";
} // namespace messages

//! Every failure of the SQLite access layer. Thrown by value, caught by reference.
//! The user-readable text is composed once: "Error: <code>,<message>. SQL: <sql>".
class ExceptionSl {
public:
    ExceptionSl(int code, std::string message, std::string sql);

    //! The composed text shown to users.
    const std::string &GetString() const { return text; }
    //! SQLite's result code, or 0 for a failure of the layer itself.
    int GetCode() const { return code; }
    //! The short description: SQLite's error message, a text of `messages`, or empty.
    const std::string &GetMessage() const { return message; }
    //! The SQL text that failed, or the database path or column name the failure concerns.
    const std::string &GetSql() const { return sql; }

private:
    int code;
    std::string message;
    std::string sql;
    std::string text;
};

} // namespace nxsl
