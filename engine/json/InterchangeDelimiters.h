#pragma once

#include <string>
#include <string_view>

namespace nxedi {

//! The delimiters one interchange declares, and the layout bytes (line ends) its header is followed by after its
//! terminator, which every segment is taken to be followed by unless it says otherwise. A NUL character stands for
//! a delimiter the interchange has none of.
struct InterchangeDelimiters {
    char segment = '\0';
    char element = '\0';
    char component = '\0';
    char repetition = '\0';
    char release = '\0';
    std::string suffix;

    //! Whether `bytes` are what follows a segment unless it says otherwise (see Trailer).
    bool IsTrailer(std::string_view bytes) const {
        if (segment == '\0')
            return bytes == suffix;
        return bytes.size() == suffix.size() + 1 && bytes.front() == segment && bytes.substr(1) == suffix;
    }

    bool operator==(const InterchangeDelimiters &) const = default;

    //! What follows a segment unless it says otherwise: the terminator and the suffix.
    std::string Trailer() const {
        std::string trailer;
        if (segment != '\0')
            trailer += segment;
        return trailer + suffix;
    }
};

} // namespace nxedi
