#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nxedi {
class EdiDocument;
}

namespace nxbatch {

//! How finely -split= cuts a file.
enum class SplitLevel {
    Interchange, //!< one part per interchange (ISA ... IEA, UNB ... UNZ)
    Group,       //!< one part per functional group (GS ... GE, UNG ... UNE)
    Message,     //!< one part per transaction set or message (ST ... SE, UNH ... UNT)
};

//! Cuts a loaded file into parts that are each a complete interchange of their own, for a translation per part.
//! A group or message part keeps the headers of its interchange (a service string advice included) and of its
//! group around it, and the trailers after it, whose counts then say 1. A part that is the whole interchange keeps
//! its bytes as they are, counts included, so that validation still sees what the file says. Messages outside
//! any group form one group of their interchange; an interchange without groups or messages is one part at every
//! level. Segments outside the envelopes go with what is open around them.
class InterchangeSplitter {
public:
    //! The level that the text of -split= names ("interchange", "group", "message"); none for any other text.
    static std::optional<SplitLevel> LevelOf(const std::string &text);

    //! The parts of `document` at `level`, in file order; none for a document without segments.
    static std::vector<std::string> Split(const nxedi::EdiDocument &document, SplitLevel level);
};

} // namespace nxbatch
