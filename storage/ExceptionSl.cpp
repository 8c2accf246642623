/*
 * Builds the user-readable error text at construction, from the stored parts.
 */
#include "storage/ExceptionSl.h"

#include <utility>

namespace nxsl {

ExceptionSl::ExceptionSl(int code, std::string message, std::string sql)
    : code(code), message(std::move(message)), sql(std::move(sql)) {
    // `this->` matters: the parameters of the same names have been moved from.
    text = "Error: " + std::to_string(this->code) + "," + this->message + ". SQL: " + this->sql;
}

} // namespace nxsl
