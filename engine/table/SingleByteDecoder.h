#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace nxedi {

//! Decodes the text of a single-byte character set (ISO 8859-1 to 8859-9) to UTF-8 with the system's converter.
class SingleByteDecoder {
public:
    //! The converter from the set of that iconv name ("ISO-8859-2"); IsOpen says whether the system has one.
    explicit SingleByteDecoder(const std::string &characterSet);
    ~SingleByteDecoder();
    SingleByteDecoder(const SingleByteDecoder &) = delete;
    SingleByteDecoder &operator=(const SingleByteDecoder &) = delete;

    bool IsOpen() const { return state != nullptr; }
    //! Appends the UTF-8 form of `text` to `out`; a byte the set leaves undefined becomes U+FFFD. One thread at a
    //! time.
    void Append(std::string_view text, std::string &out) const;

private:
    struct State;
    std::unique_ptr<State> state;
};

//! U+FFFD in UTF-8, for a byte that a set leaves undefined.
inline constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

} // namespace nxedi
