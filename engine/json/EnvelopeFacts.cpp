/*
 * Builds the JSON objects that describe an interchange, a group and a message from their header
 * segments. Each of the three builders takes one of three branches: no header, which is marked
 * "implicit", X12, or EDIFACT. X12 elements go straight to Text for decoding and trimming, while
 * EDIFACT composites are first split by Component on the raw bytes. Put then leaves out members
 * whose value came out empty. The calls share one scratch buffer, so one object must not be used
 * by two threads at once.
 */
#include "engine/json/EnvelopeFacts.h"

#include "engine/json/JsonWriter.h"
#include "engine/table/ValueDecoder.h"

namespace nxedi {

namespace {

//! A delimiter as a one-character text, or null.
void Delimiter(JsonWriter &out, std::string_view name, char delimiter) {
    out.Key(name);
    if (delimiter == '\0')
        out.Null();
    else
        out.Bytes(std::string_view(&delimiter, 1));
}

} // namespace

std::string EnvelopeFacts::Text(std::string_view bytes) {
    // The address of the bytes selects the decoder, so they must be a view into the document and
    // not a copy. The result gets its own string because the next call reuses scratch.
    std::string text(decoders.At(bytes.data(), documentStart, documentLength).Decode(bytes, scratch));
    // Only the ends are trimmed: "  AB C  " has first 2 and last 5, so 4 characters, "AB C",
    // remain. A value of blanks alone becomes empty.
    const std::size_t first = text.find_first_not_of(" \r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \r\n") - first + 1);
}

std::string EnvelopeFacts::Component(std::string_view bytes, std::size_t position,
                                     const InterchangeDelimiters &delimiters) {
    // With ':' as separator and '?' as release, "AB?:C:ZZ" gives the slice "AB?:C" for position 1
    // and "ZZ" for position 2; position 3 gives an empty text. The loop runs to bytes.size()
    // itself because no separator follows the last component.
    std::size_t from = 0;
    std::size_t at = 1;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        // Steps over the released byte too, so a released separator does not end a component. The
        // release character stays in the slice that Text decodes.
        if (i < bytes.size() && delimiters.release != '\0' && bytes[i] == delimiters.release) {
            ++i;
            continue;
        }
        if (i == bytes.size() || bytes[i] == delimiters.component) {
            if (at == position)
                return Text(bytes.substr(from, i - from));
            ++at;
            from = i + 1;
        }
    }
    return {};
}

void EnvelopeFacts::Put(JsonWriter &out, std::string_view name, const std::string &value) {
    if (!value.empty())
        out.Member(name, value);
}

// Left out only when id and qualifier are both empty; with a qualifier alone, "id" is still
// written, as an empty text.
void EnvelopeFacts::Party(JsonWriter &out, std::string_view name, const std::string &id, const std::string &qualifier) {
    if (id.empty() && qualifier.empty())
        return;
    out.Key(name);
    out.BeginObject();
    out.Member("id", id);
    Put(out, "qualifier", qualifier);
    out.EndObject();
}

void EnvelopeFacts::CompositeParty(JsonWriter &out, std::string_view name, std::string_view composite,
                                   const InterchangeDelimiters &delimiters) {
    Party(out, name, Component(composite, 1, delimiters), Component(composite, 2, delimiters));
}

std::string EnvelopeFacts::Interchange(const SegmentView *header, const InterchangeDelimiters &delimiters) {
    JsonWriter out;
    out.BeginObject();
    if (header == nullptr) {
        out.Key("implicit");
        out.Bool(true);
    } else if (x12) {
        const SegmentView &isa = *header;
        // ISA puts the qualifier before the id, so the element numbers run backwards here: 6 is
        // the id, 5 its qualifier.
        Party(out, "sender", Text(isa.Element(6)), Text(isa.Element(5)));
        Party(out, "receiver", Text(isa.Element(8)), Text(isa.Element(7)));
        Put(out, "date", Text(isa.Element(9)));
        Put(out, "time", Text(isa.Element(10)));
        Put(out, "controlNumber", Text(isa.Element(13)));
        Put(out, "version", Text(isa.Element(12)));
        Put(out, "usage", Text(isa.Element(15)));
    } else {
        const SegmentView &unb = *header;
        // A first element "UNOA:3" gives syntaxIdentifier "UNOA" and syntaxVersion "3".
        Put(out, "syntaxIdentifier", Component(unb.Element(1), 1, delimiters));
        Put(out, "syntaxVersion", Component(unb.Element(1), 2, delimiters));
        CompositeParty(out, "sender", unb.Element(2), delimiters);
        CompositeParty(out, "receiver", unb.Element(3), delimiters);
        Put(out, "date", Component(unb.Element(4), 1, delimiters));
        Put(out, "time", Component(unb.Element(4), 2, delimiters));
        Put(out, "controlNumber", Text(unb.Element(5)));
    }
    // Written in every branch, even without a header. Unlike the members above, a delimiter the
    // interchange lacks is kept, as null.
    out.Key("delimiters");
    out.BeginObject();
    Delimiter(out, "segment", delimiters.segment);
    Delimiter(out, "element", delimiters.element);
    Delimiter(out, "component", delimiters.component);
    Delimiter(out, "repetition", delimiters.repetition);
    Delimiter(out, "release", delimiters.release);
    out.Key("suffix");
    out.Bytes(delimiters.suffix);
    out.EndObject();
    out.EndObject();
    return out.Text();
}

std::string EnvelopeFacts::Group(const SegmentView *header, const InterchangeDelimiters &delimiters) {
    JsonWriter out;
    out.BeginObject();
    if (header == nullptr) {
        out.Key("implicit");
        out.Bool(true);
    } else if (x12) {
        const SegmentView &gs = *header;
        Put(out, "functionalId", Text(gs.Element(1)));
        // GS carries no qualifiers, so the party holds its id alone.
        Party(out, "sender", Text(gs.Element(2)), {});
        Party(out, "receiver", Text(gs.Element(3)), {});
        Put(out, "date", Text(gs.Element(4)));
        Put(out, "time", Text(gs.Element(5)));
        Put(out, "controlNumber", Text(gs.Element(6)));
        Put(out, "version", Text(gs.Element(8)));
    } else {
        const SegmentView &ung = *header;
        Put(out, "functionalId", Text(ung.Element(1)));
        CompositeParty(out, "sender", ung.Element(2), delimiters);
        CompositeParty(out, "receiver", ung.Element(3), delimiters);
        Put(out, "date", Component(ung.Element(4), 1, delimiters));
        Put(out, "time", Component(ung.Element(4), 2, delimiters));
        Put(out, "controlNumber", Text(ung.Element(5)));
        // Version and release are joined without a separator: "D:96A" gives "D96A".
        Put(out, "version", Component(ung.Element(7), 1, delimiters) + Component(ung.Element(7), 2, delimiters));
    }
    out.EndObject();
    return out.Text();
}

std::string EnvelopeFacts::Message(const SegmentView *header, const InterchangeDelimiters &delimiters,
                                   const std::string &groupVersion) {
    JsonWriter out;
    out.BeginObject();
    if (header == nullptr) {
        out.Key("implicit");
        out.Bool(true);
    } else if (x12) {
        const SegmentView &st = *header;
        Put(out, "type", Text(st.Element(1)));
        Put(out, "controlNumber", Text(st.Element(2)));
        // The transaction set's own version wins over the group's; when both are empty, the member
        // is left out. The EDIFACT branch does not use groupVersion.
        const std::string own = Text(st.Element(3));
        Put(out, "version", own.empty() ? groupVersion : own);
    } else {
        const SegmentView &unh = *header;
        // "ORDERS:D:96A:UN:EAN008" gives type "ORDERS", version "D96A", agency "UN" and
        // associationCode "EAN008".
        Put(out, "type", Component(unh.Element(2), 1, delimiters));
        Put(out, "controlNumber", Text(unh.Element(1)));
        Put(out, "version", Component(unh.Element(2), 2, delimiters) + Component(unh.Element(2), 3, delimiters));
        Put(out, "agency", Component(unh.Element(2), 4, delimiters));
        Put(out, "associationCode", Component(unh.Element(2), 5, delimiters));
    }
    out.EndObject();
    return out.Text();
}

} // namespace nxedi
