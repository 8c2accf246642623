#pragma once

#include <string>

namespace nxedi {

class SegmentCursor;
class ValidationMessageList;

//! An envelope validator: fed every segment of a document once, in file order, then told that the file has
//! ended. One object serves one validation. Findings are appended to the list; nothing is thrown on purpose.
class BasicValidator {
public:
    //! The findings of one trailer count.
    struct CountTexts {
        const char *missing; //!< too few elements to hold the count
        const char *wrong;   //!< the count differs
        const char *invalid; //!< the count could not be compared
    };

    virtual ~BasicValidator() = default;

    //! Checks the segment `cursor` stands on.
    virtual void CheckSegment(const SegmentCursor &cursor, ValidationMessageList &list) = 0;
    //! Checks what can only be known at the end; `cursor` stands after the last segment.
    virtual void Finish(const SegmentCursor &cursor, ValidationMessageList &list) = 0;

    //! Appends an error about the interchange as a whole (no segment).
    static void AddError(ValidationMessageList &list, const std::string &text);
    //! Appends an error about the segment `cursor` stands on.
    static void AddError(ValidationMessageList &list, const std::string &text, const SegmentCursor &cursor);

    //! Compares a trailer's count, element 0, with `count` as numbers (zeros in front do not matter): a segment with
    //! fewer than `minimumElements` elements gets `missing`, a different count or one that is not a number `wrong`,
    //! a failure while comparing `invalid`.
    static void CheckCount(int count, int minimumElements, const CountTexts &texts, const SegmentCursor &cursor,
                           ValidationMessageList &list);
    //! The comparison of CheckCount alone, for a segment known to hold its count.
    static void CompareCount(int count, const CountTexts &texts, const SegmentCursor &cursor,
                             ValidationMessageList &list);
    //! Appends `lead`, `value`, "] expected " and `pattern` unless `value` is a valid date and time under
    //! `pattern` (nxco::IsValidDateTime).
    static void CheckDateTime(const std::string &value, const char *pattern, const char *lead,
                              const SegmentCursor &cursor, ValidationMessageList &list);
};

} // namespace nxedi
