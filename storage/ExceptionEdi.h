#pragma once

#include <string>
#include <utility>

namespace nxedi {

//! The engine's own failure: a message text and a code that is always 0.
class ExceptionEdi {
public:
    explicit ExceptionEdi(std::string message, int code = 0) : message(std::move(message)), code(code) {}

    //! The failure's text.
    const std::string &GetString() const { return message; }
    //! Always 0; kept for callers that read it.
    int GetCode() const { return code; }

private:
    std::string message;
    int code;
};

} // namespace nxedi
