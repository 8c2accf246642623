#pragma once

#include "engine/structure/Finding.h"
#include "engine/structure/StructureLibrary.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nxedi {
class EdiDocument;
class SegmentCursor;
} // namespace nxedi

namespace nxst {

//! What the walks of both standards share: the location of the segment being checked (control references, position,
//! tag, line and byte offset), the stack of open loops or segment groups, and the making of a finding from them.
//! Each standard's walk keeps its own rules: which structure a message gets, where a segment stands, its codes.
class StructureWalk {
public:
    using Report = std::function<void(const Finding &)>;

protected:
    //! A loop or segment group (or the message) that stands open: its table node, the line reached and its uses.
    struct Frame {
        const TableNode *node;
        std::size_t at = 0;
        long uses = 0;
    };

    StructureWalk(const StructureLibrary &library, Report report) : library(library), report(std::move(report)) {}
    ~StructureWalk() = default;

    //! Reads the tag, byte offset and line of the segment `cursor` stands at; the line breaks before byte `counted`
    //! are already counted in `line`, and `counted` moves on to the segment's first byte.
    void Locate(const nxedi::EdiDocument &document, const nxedi::SegmentCursor &cursor, std::uint64_t &counted);
    //! Closes the frames above `level`, reporting the mandatory lines they did not reach.
    void CloseAbove(std::size_t level);
    //! Closes every frame of the message, reporting the mandatory lines not reached, and forgets its structure.
    void CloseMessage();
    //! Reports the mandatory lines [from, to) of `frame`, which were never used.
    void ReportMissing(const Frame &frame, std::size_t from, std::size_t to);
    //! Reports one mandatory line that was never used: a segment or a loop (segment group).
    virtual void ReportMissingLine(const TableNode &use) = 0;
    //! Whether the current tag stands at a line already passed in one of the open frames.
    bool Earlier() const;
    //! The innermost open loop or segment group as a finding names it; empty at the message's top level.
    virtual std::string Loop() const = 0;
    //! Hands on a finding about the current segment.
    void Add(FindingLevel level, int code, std::string text, int element = 0, int component = 0,
             const std::string &reference = {}, nxedi::ValidationSeverity severity = nxedi::ValidationSeverity::Error);

    //! The codes a standard reports a value's length and code faults with.
    struct ValueCodes {
        int tooLong, tooShort, invalidCode;
    };
    //! Reports a value whose `length` (its digits, for a number) is beyond the rule's most length (only where
    //! `hasMaximum`) or short of its least, and a value that is not a code of the rule's list. `lead()` gives the
    //! text that names the value; it is made only for a finding.
    template <typename Lead>
    void CheckLengthAndCode(const ElementRule &rule, std::string_view value, std::ptrdiff_t length, bool hasMaximum,
                            const Lead &lead, ValueCodes codes, int element, int component) {
        if (hasMaximum && length > rule.maxLength) {
            Add(FindingLevel::Element, codes.tooLong,
                lead() + " is " + std::to_string(length) + " characters long; at most " +
                    std::to_string(rule.maxLength) + " are allowed.",
                element, component, rule.id);
        } else if (length < rule.minLength) {
            Add(FindingLevel::Element, codes.tooShort,
                lead() + " is " + std::to_string(length) + " characters long; at least " +
                    std::to_string(rule.minLength) + " are required.",
                element, component, rule.id);
        }
        if (rule.codes != nullptr && rule.codes->find(value) == rule.codes->end())
            Add(FindingLevel::Element, codes.invalidCode, lead() + " is not a code of its list.", element, component,
                rule.id);
    }

    //! "BGM02" for element 2 of BGM; with a component, `separator` and its number follow: "QTY01:02".
    static std::string Label(const std::string &segment, int element, int component, char separator);
    //! A value as a finding's text quotes it: its first 70 characters, "..." where it is longer.
    static std::string Quoted(std::string_view value);
    //! How many digits `value` holds.
    static std::ptrdiff_t DigitCount(std::string_view value);

    const StructureLibrary &library;
    Report report;

    const nxedi::SegmentCursor *current = nullptr; //!< the segment being checked
    std::string interchange, group, message;       //!< control references of what stands open
    std::string directory;                         //!< of the open message
    const MessageStructure *structure = nullptr;   //!< of the open message; null: none is known
    std::vector<Frame> frames;                     //!< the message, then each loop or segment group open in it
    int position = 0;                              //!< of the current segment in its message, the header = 1
    std::string tag;                               //!< of the current segment
    std::uint32_t key = 0;                         //!< TagKey(tag)
    std::int64_t line = 1;                         //!< of the current segment
    std::uint64_t offset = 0;                      //!< of the current segment's first byte
};

} // namespace nxst
