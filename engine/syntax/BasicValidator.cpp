/*
 * Helper checks that compare a count or a date-time with what is expected and append an Error
 * finding to the caller's list when it does not fit. A bad value is thus collected, not thrown,
 * and checking can go on.
 */
#include "engine/syntax/BasicValidator.h"

#include "common/DateTime.h"
#include "common/ExceptionCo.h"
#include "engine/syntax/SegmentCursor.h"
#include "engine/syntax/ValidationMessageList.h"
#include "engine/syntax/ValidationMessages.h"

namespace nxedi {

void BasicValidator::AddError(ValidationMessageList &list, const std::string &text) {
    list.Add(ValidationMessage(ValidationSeverity::Error, text));
}

void BasicValidator::AddError(ValidationMessageList &list, const std::string &text, const SegmentCursor &cursor) {
    list.Add(ValidationMessage(ValidationSeverity::Error, text, cursor.GetText(), cursor.GetIndex()));
}

void BasicValidator::CheckCount(int count, int minimumElements, const CountTexts &texts, const SegmentCursor &cursor,
                                ValidationMessageList &list) {
    // Too few elements end the check here: with minimumElements 2 and one element present,
    // texts.missing is reported and nothing is compared.
    if (cursor.GetElementCount() < minimumElements)
        AddError(list, texts.missing, cursor);
    else
        CompareCount(count, texts, cursor, list);
}

// Counts are compared as text, so a count written with a leading zero is wrong.
void BasicValidator::CompareCount(int count, const CountTexts &texts, const SegmentCursor &cursor,
                                  ValidationMessageList &list) {
    bool differs = false;
    // Reported after the try block, so that an exception from adding the finding is not taken for
    // an unreadable element.
    bool failed = false;
    try {
        differs = std::to_string(count) != cursor.GetElement(0);
    } catch (nxco::ExceptionCo *failure) {
        // Thrown as a heap pointer that the catcher owns; it would leak otherwise.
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
    if (nxco::IsValidDateTime(value, pattern))
        return;
    // The parts are joined without separators, so lead must bring its own trailing space.
    std::string text = lead;
    text += value;
    text += messages::expectedPattern;
    text += pattern;
    AddError(list, text, cursor);
}

} // namespace nxedi
