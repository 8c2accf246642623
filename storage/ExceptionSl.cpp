/*
 * Composes a failure's fixed text once, at construction, and joins the file and description to it
 * only when a caller asks for them.
 */
#include "storage/ExceptionSl.h"

#include <utility>

namespace nxsl {

ExceptionSl::ExceptionSl(int code, std::string message, std::string sql)
    : code(code), message(std::move(message)), sql(std::move(sql)) {
    // The parameters hide the members and were already moved from, so without `this->` the text
    // could lose its message and SQL.
    text = "Error: " + std::to_string(this->code) + "," + this->message + ". SQL: " + this->sql;
}

ExceptionSl::ExceptionSl(int code, std::string message, std::string sql, std::string file, std::string description)
    : ExceptionSl(code, std::move(message), std::move(sql)) {
    this->file = std::move(file);
    this->description = std::move(description);
}

std::string ExceptionSl::GetDetail() const {
    if (description.empty())
        return {};
    return file.empty() ? description : file + ": " + description;
}

std::string ExceptionSl::GetLines() const {
    const std::string detail = GetDetail();
    return detail.empty() ? text : text + "\n" + detail;
}

} // namespace nxsl
