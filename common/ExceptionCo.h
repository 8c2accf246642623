#pragma once

#include <string>
#include <utility>

namespace nxco {

//! Failure of the common utilities. Thrown by value and caught by reference, except the byte buffer's
//! "Wrong index", which is thrown as a heap pointer that the catcher deletes.
class ExceptionCo {
public:
    explicit ExceptionCo(std::string message = {}) : message(std::move(message)) {}

    //! The failure's text.
    const std::string &GetString() const { return message; }

private:
    std::string message;
};

} // namespace nxco
