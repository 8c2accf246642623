/*
 * Turns one segment at a time into a JSON object: Write picks the decoder for the segment's place
 * in the document, and each element then goes through WriteElement to WriteValue, by way of
 * WriteComponents where it is composite. What the dictionary says of tags, elements and components
 * is kept from first use, while meanings are looked up per value. The current decoder and the text
 * buffers are members shared by these calls, so one writer handles one segment at a time.
 */
#include "engine/json/SegmentJsonWriter.h"

#include "engine/json/JsonWriter.h"
#include "engine/table/ValueDecoder.h"
#include "storage/TransDefinitions.h"

#include <algorithm>

namespace nxedi {

namespace {

//! Whether the bytes hold `separator` where no release character escapes it.
bool HoldsSeparator(std::string_view bytes, char separator, char release) {
    // A NUL separator stands for a delimiter that is not in use, so nothing is split by it.
    if (separator == '\0')
        return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (release != '\0' && bytes[i] == release)
            ++i;
        else if (bytes[i] == separator)
            return true;
    }
    return false;
}

//! The reference number of a dictionary id: the dictionary names its ids after their standard ("X12:98",
//! "UN:3035"), the standard's own reference number follows the colon.
std::string_view Reference(std::string_view id) {
    const std::size_t colon = id.find(':');
    return colon == std::string_view::npos ? id : id.substr(colon + 1);
}

} // namespace

// The dictionary and the decoders are held by reference and must outlive the writer. Write
// replaces the decoder set here before any value is decoded.
SegmentJsonWriter::SegmentJsonWriter(const TransDefinitions &dictionary, int standardNumber,
                                     const ValueDecoders &decoders, const char *documentStart,
                                     std::size_t documentLength, bool lineBreaks)
    : dictionary(dictionary), standardNumber(standardNumber), decoders(decoders), documentStart(documentStart),
      documentLength(documentLength), decoder(&decoders.At(0)), lineBreaks(lineBreaks) {}

// Gives one piece more than there are separators, so "A::" yields "A" and two empty pieces, and
// empty input yields one empty piece. The pieces are views into `bytes` with their release
// characters still in place.
void SegmentJsonWriter::Split(std::string_view bytes, char separator, char release,
                              std::vector<std::string_view> &into) {
    into.clear();
    std::size_t from = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (release != '\0' && bytes[i] == release) {
            ++i;
        } else if (bytes[i] == separator) {
            into.push_back(bytes.substr(from, i - from));
            from = i + 1;
        }
    }
    into.push_back(bytes.substr(std::min(from, bytes.size())));
}

// The entry is kept even when its name stays empty, so an unknown tag is not searched for again.
// The reference stays valid while other tags are added, as an unordered_map does not move its
// elements.
SegmentJsonWriter::SegmentInfo &SegmentJsonWriter::InfoOf(std::string_view tag) {
    auto found = segments.find(tag);
    if (found != segments.end())
        return found->second;
    SegmentInfo info;
    dictionary.FindSegmentName(info.name, tag, standardNumber);
    return segments.emplace(std::string(tag), std::move(info)).first->second;
}

SegmentJsonWriter::ElementInfo &SegmentJsonWriter::ElementOf(SegmentInfo &info, std::string_view tag,
                                                             std::size_t position) {
    // Growing the vector can move the entries, so a reference from an earlier call for this tag
    // must not be used after this one.
    if (info.elements.size() < position) {
        info.elements.resize(position);
        info.looked.resize(position, false);
    }
    ElementInfo &element = info.elements[position - 1];
    if (!info.looked[position - 1]) {
        // Marked apart from the result, because an empty reference number is also an answer and
        // must not cause another lookup.
        info.looked[position - 1] = true;
        dictionary.FindElement(element.ref, element.name, tag, static_cast<int>(position), standardNumber);
        element.longestCode = element.ref.empty() ? 0 : dictionary.LongestCode(element.ref);
    }
    return element;
}

const std::pair<std::string, std::size_t> &SegmentJsonWriter::ComponentOf(ElementInfo &element, std::size_t position) {
    if (element.components.size() < position) {
        element.components.resize(position);
        element.componentsLooked.resize(position, false);
    }
    auto &component = element.components[position - 1];
    if (!element.componentsLooked[position - 1]) {
        element.componentsLooked[position - 1] = true;
        // Components are found through their element's reference number; without one they keep an
        // empty reference and a longest code of 0, and so get neither "ref" nor "meaning".
        if (!element.ref.empty())
            dictionary.FindSubElement(component.first, element.ref, static_cast<int>(position));
        component.second = component.first.empty() ? 0 : dictionary.LongestCode(component.first);
    }
    return component;
}

void SegmentJsonWriter::WriteValue(JsonWriter &out, std::string_view bytes, std::string_view ref,
                                   std::size_t longestCode) {
    // Line breaks inside a segment are layout, never part of a value.
    std::string_view text = bytes;
    if (lineBreaks && bytes.find_first_of("\r\n") != std::string_view::npos) {
        cleaned.assign(bytes);
        cleaned.erase(std::remove_if(cleaned.begin(), cleaned.end(), [](char c) { return c == '\r' || c == '\n'; }),
                      cleaned.end());
        text = cleaned;
    }
    // The value may lie in `cleaned` or `scratch`, which the next call overwrites, so it is used
    // up before this method returns.
    const std::string_view value = decoder->Decode(text, scratch);
    out.Member("value", value);
    // A plain value is the bytes themselves.
    if (value.data() != bytes.data() && value != bytes) {
        out.Key("raw");
        out.Bytes(bytes);
    }
    // The length test spares a dictionary search for values no code can match: with a longest code
    // of 3 bytes, "ACME" is not looked up, and with 0 nothing is.
    if (!value.empty() && value.size() <= longestCode && dictionary.FindDefinition(meaning, ref, value))
        out.Member("meaning", meaning);
}

void SegmentJsonWriter::WriteComponents(JsonWriter &out, std::string_view bytes, ElementInfo &element,
                                        const InterchangeDelimiters &delimiters) {
    Split(bytes, delimiters.component, delimiters.release, components);
    out.Key("components");
    out.BeginArray();
    std::size_t position = 0;
    for (const std::string_view component : components) {
        ++position;
        // This reference is used only until the next ComponentOf call, which may grow the vector
        // behind it.
        const auto &info = ComponentOf(element, position);
        out.BeginObject();
        out.MemberNumber("position", static_cast<long long>(position));
        if (!info.first.empty())
            out.Member("ref", Reference(info.first));
        WriteValue(out, component, info.first, info.second);
        out.EndObject();
    }
    out.EndArray();
}

void SegmentJsonWriter::WriteElement(JsonWriter &out, std::string_view bytes, SegmentInfo &info, std::string_view tag,
                                     std::size_t position, const InterchangeDelimiters &delimiters, bool split) {
    ElementInfo &element = ElementOf(info, tag, position);
    out.BeginObject();
    out.MemberNumber("position", static_cast<long long>(position));
    // Only the output drops the prefix before the colon; lookups go on using the full id.
    if (!element.ref.empty())
        out.Member("ref", Reference(element.ref));
    if (!element.name.empty())
        out.Member("name", element.name);
    // Repetitions are the outer level and are split first: with '^' and ':', "A:B^C" gives two
    // repetitions, the first with components A and B, the second with the plain value C.
    if (split && HoldsSeparator(bytes, delimiters.repetition, delimiters.release)) {
        // Repetitions are split here and not by the caller: the vector is reused by each element.
        std::vector<std::string_view> pieces;
        Split(bytes, delimiters.repetition, delimiters.release, pieces);
        out.Key("repetitions");
        out.BeginArray();
        for (const std::string_view repetition : pieces) {
            out.BeginObject();
            if (HoldsSeparator(repetition, delimiters.component, delimiters.release))
                WriteComponents(out, repetition, element, delimiters);
            else
                WriteValue(out, repetition, element.ref, element.longestCode);
            out.EndObject();
        }
        out.EndArray();
    } else if (split && HoldsSeparator(bytes, delimiters.component, delimiters.release)) {
        WriteComponents(out, bytes, element, delimiters);
    } else {
        WriteValue(out, bytes, element.ref, element.longestCode);
    }
    out.EndObject();
}

void SegmentJsonWriter::Write(JsonWriter &out, const SegmentView &segment, const Written &written,
                              const InterchangeDelimiters &delimiters, bool outOfPlace) {
    // The decoder is found by address, so `whole` must point into the document given to the
    // constructor.
    decoder = &decoders.At(written.whole.data(), documentStart, documentLength);
    SegmentInfo &info = InfoOf(segment.tag);
    out.BeginObject();
    out.Member("tag", segment.tag);
    if (!info.name.empty())
        out.Member("name", info.name);
    out.Key("elements");
    out.BeginArray();
    if (!written.serviceAdvice) {
        for (std::size_t position = 1; position <= segment.elements.size(); ++position)
            WriteElement(out, segment.elements[position - 1], info, segment.tag, position, delimiters,
                         !written.unsplit);
    }
    out.EndArray();
    // The elements give the segment back when its bytes are the tag, then each element after one separator.
    bool given = !written.serviceAdvice && written.tag == segment.tag && delimiters.element != '\0';
    // Compares addresses, not text: each element must start one byte after the separator at `at`.
    // For "N1*ST*ACME", `at` moves from the first '*' to the second and then to the end. A gap or
    // a copied element ends the walk.
    const char *at = written.whole.data() + written.tag.size();
    for (std::size_t n = 0; given && n < segment.elements.size(); ++n) {
        const std::string_view element = segment.elements[n];
        given =
            at < written.whole.data() + written.whole.size() && *at == delimiters.element && element.data() == at + 1;
        at = element.data() + element.size();
    }
    // Bytes left over after the last element also count as not given back. A service advice always
    // gets here, its "elements" array being empty.
    if (!given || at != written.whole.data() + written.whole.size()) {
        out.Key("raw");
        out.Bytes(written.whole);
    }
    if (!delimiters.IsTrailer(written.trailer)) {
        out.Key("trailer");
        out.Bytes(written.trailer);
    }
    // The member is written only when true, so a reader takes its absence as false.
    if (outOfPlace) {
        out.Key("outOfPlace");
        out.Bool(true);
    }
    out.EndObject();
}

} // namespace nxedi
