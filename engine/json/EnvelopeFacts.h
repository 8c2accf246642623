#pragma once

#include "engine/json/InterchangeDelimiters.h"
#include "engine/json/MessageNesting.h"

#include <string>

namespace nxedi {

class JsonWriter;
class ValueDecoders;

//! The facts of the envelopes as JSON objects: for an interchange its sender and receiver (with their
//! qualifiers), date, time, control number, version and delimiters; for a group its functional id, sender,
//! receiver, date, time, control number and version; for a message its type, control number and version. Values
//! are decoded like every value and trimmed of the blanks that fixed-length X12 headers pad with.
class EnvelopeFacts {
public:
    //! `decoders`: those of the document whose bytes are `documentStart` and `documentLength` long; each header's
    //! values are decoded by the rules of its own interchange.
    EnvelopeFacts(const ValueDecoders &decoders, const char *documentStart, std::size_t documentLength, bool x12)
        : decoders(decoders), documentStart(documentStart), documentLength(documentLength), x12(x12) {}

    //! The object of an interchange header (ISA, UNB; null for an interchange without one).
    std::string Interchange(const SegmentView *header, const InterchangeDelimiters &delimiters);
    //! The object of a group header (GS, UNG; null for a group without one).
    std::string Group(const SegmentView *header, const InterchangeDelimiters &delimiters);
    //! The object of a message header (ST, UNH; null for segments outside any message); `groupVersion`: the
    //! version of the group, which an X12 transaction set header without its own version takes.
    std::string Message(const SegmentView *header, const InterchangeDelimiters &delimiters,
                        const std::string &groupVersion);
    //! The version a group header names (GS08), for its messages.
    std::string GroupVersion(const SegmentView &header) { return Text(header.Element(8)); }

private:
    //! A value decoded and trimmed.
    std::string Text(std::string_view bytes);
    //! Component `position` (1 for the first) of an EDIFACT composite element.
    std::string Component(std::string_view bytes, std::size_t position, const InterchangeDelimiters &delimiters);
    //! A member whose value is text, left out when empty.
    static void Put(JsonWriter &out, std::string_view name, const std::string &value);
    //! A party member {"id", "qualifier"}, left out when the id is empty.
    static void Party(JsonWriter &out, std::string_view name, const std::string &id, const std::string &qualifier);
    //! A party of an EDIFACT header, whose composite element holds its id and then its qualifier.
    void CompositeParty(JsonWriter &out, std::string_view name, std::string_view composite,
                        const InterchangeDelimiters &delimiters);

    const ValueDecoders &decoders;
    const char *documentStart;
    std::size_t documentLength;
    bool x12;
    std::string scratch;
};

} // namespace nxedi
