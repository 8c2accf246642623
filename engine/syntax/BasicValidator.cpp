/*
 * Builds the error messages for count and date checks on a segment and adds them to a list, with
 * the segment's text and index where a cursor is given; the wording comes from the caller.
 */
#include "engine/syntax/BasicValidator.h"

#include "common/DateTime.h"
#include "common/ExceptionCo.h"
#include "engine/syntax/SegmentCursor.h"
#include "engine/syntax/ValidationMessageList.h"
#include "engine/syntax/ValidationMessages.h"

#include <string>
#include <string_view>

namespace nxedi {

void BasicValidator::AddError(ValidationMessageList &list, const std::string &text) {
    list.Add(ValidationMessage(ValidationSeverity::Error, text));
}

void BasicValidator::AddError(ValidationMessageList &list, const std::string &text, const SegmentCursor &cursor) {
    list.Add(ValidationMessage(ValidationSeverity::Error, text, cursor.GetText(), cursor.GetIndex()));
}

void BasicValidator::CheckCount(int count, int minimumElements, const CountTexts &texts, const SegmentCursor &cursor,
                                ValidationMessageList &list) {
    // With too few elements only this error is added, and CompareCount does not get to read the
    // first one.
    if (cursor.GetElementCount() < minimumElements)
        AddError(list, texts.missing, cursor);
    else
        CompareCount(count, texts, cursor, list);
}

namespace {

//! Whether `written` is the decimal digits of `count`, zeros in front allowed ("007956" is 7956). Anything else
//! (a sign, a blank, a letter, no digit at all) is no count.
bool IsCount(std::string_view written, int count) {
    if (written.empty() || written.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    // "007956" becomes "7956"; "000" has no significant digit and stands for "0".
    const std::size_t significant = written.find_first_not_of('0');
    const std::string_view digits = significant == std::string_view::npos ? "0" : written.substr(significant);
    // Compared as text, so a written number too large for an int is just a different count and
    // cannot overflow.
    return digits == std::to_string(count);
}

} // namespace

// Counts are compared as numbers: a count written with zeros in front is right.
void BasicValidator::CompareCount(int count, const CountTexts &texts, const SegmentCursor &cursor,
                                  ValidationMessageList &list) {
    bool differs = false;
    bool failed = false;
    try {
        // Text that is no number also counts as differing; `texts.invalid` is kept for a failed
        // read.
        differs = !IsCount(cursor.GetElement(0), count);
    } catch (nxco::ExceptionCo *failure) {
        // The exception is thrown as a pointer, so the handler has to free it.
        delete failure;
        failed = true;
    } catch (...) {
        failed = true;
    }
    if (failed)
        AddError(list, texts.invalid, cursor);
    else if (differs)
        AddError(list, texts.wrong, cursor);
}

void BasicValidator::CheckDateTime(const std::string &value, const char *pattern, const char *lead,
                                   const SegmentCursor &cursor, ValidationMessageList &list) {
    // A valid value adds nothing to the list; otherwise the message quotes both the value and the
    // expected pattern.
    if (nxco::IsValidDateTime(value, pattern))
        return;
    std::string text = lead;
    text += value;
    text += messages::expectedPattern;
    text += pattern;
    AddError(list, text, cursor);
}

} // namespace nxedi
