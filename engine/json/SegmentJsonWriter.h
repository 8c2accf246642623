#pragma once

#include "engine/json/InterchangeDelimiters.h"
#include "engine/json/MessageNesting.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nxedi {

class JsonWriter;
class TransDefinitions;
class ValueDecoder;
class ValueDecoders;

//! Writes one segment as a JSON object: its tag and name, and each element with its position (1 for the first),
//! reference number and name, its value (release characters removed, line breaks removed, decoded to UTF-8) and,
//! for a coded value, its meaning; a composite element as its components, a repeated one as the array of its
//! repetitions. Names, reference numbers and meanings come from the dictionary where it holds them.
//!
//! Nothing is lost: where the value does not give the bytes as written (a release character, a line break, a
//! byte that is no UTF-8 or of another character set), the bytes are kept beside it in "raw", each byte as the
//! character of its value; a segment whose bytes the elements do not give back is kept whole the same way; and
//! the bytes after a segment (terminator, line end) are kept where they differ from its interchange's.
class SegmentJsonWriter {
public:
    //! `standardNumber`: the dictionary's standard, 2 for X12, 12 for EDIFACT.
    //! `decoders`: those of the document whose bytes are `documentStart` and `documentLength` long; each segment's
    //! values are decoded by the rules of its own interchange.
    //! `lineBreaks`: whether any segment of the document holds a CR or LF.
    SegmentJsonWriter(const TransDefinitions &dictionary, int standardNumber, const ValueDecoders &decoders,
                      const char *documentStart, std::size_t documentLength, bool lineBreaks);

    //! The segment's bytes as written, without the bytes that follow it.
    struct Written {
        std::string_view whole;
        std::string_view tag;
        //! The bytes after the segment up to the next one (its terminator and layout).
        std::string_view trailer;
        //! The header of an X12 interchange, whose elements hold the delimiters themselves: never split.
        bool unsplit = false;
        //! A service string advice, which is kept whole.
        bool serviceAdvice = false;
    };

    void Write(JsonWriter &out, const SegmentView &segment, const Written &written,
               const InterchangeDelimiters &delimiters, bool outOfPlace);

private:
    //! What the dictionary says of one element position.
    struct ElementInfo {
        std::string ref;
        std::string name;
        //! Bytes of its longest code; 0 for an element without codes.
        std::size_t longestCode = 0;
        //! Components' reference numbers and the bytes of their longest codes, looked up as they are met.
        std::vector<std::pair<std::string, std::size_t>> components;
        std::vector<bool> componentsLooked;
    };
    struct SegmentInfo {
        std::string name;
        std::vector<ElementInfo> elements;
        std::vector<bool> looked;
    };

    SegmentInfo &InfoOf(std::string_view tag);
    ElementInfo &ElementOf(SegmentInfo &info, std::string_view tag, std::size_t position);
    const std::pair<std::string, std::size_t> &ComponentOf(ElementInfo &element, std::size_t position);

    void WriteElement(JsonWriter &out, std::string_view bytes, SegmentInfo &info, std::string_view tag,
                      std::size_t position, const InterchangeDelimiters &delimiters, bool split);
    //! The members of one simple value: "value", "raw" where needed and "meaning" where known.
    void WriteValue(JsonWriter &out, std::string_view bytes, std::string_view ref, std::size_t longestCode);
    void WriteComponents(JsonWriter &out, std::string_view bytes, ElementInfo &element,
                         const InterchangeDelimiters &delimiters);

    //! Splits `bytes` at every `separator` that no release character escapes.
    static void Split(std::string_view bytes, char separator, char release, std::vector<std::string_view> &into);

    const TransDefinitions &dictionary;
    int standardNumber;
    const ValueDecoders &decoders;
    const char *documentStart;
    std::size_t documentLength;
    //! The decoder of the segment being written.
    const ValueDecoder *decoder = nullptr;
    bool lineBreaks;
    //! Looks tags up without making a string of each.
    struct TagHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view tag) const { return std::hash<std::string_view>()(tag); }
    };
    std::unordered_map<std::string, SegmentInfo, TagHash, std::equal_to<>> segments;
    std::string scratch;
    std::string cleaned;
    std::string meaning;
    std::vector<std::string_view> repetitions;
    std::vector<std::string_view> components;
};

} // namespace nxedi
