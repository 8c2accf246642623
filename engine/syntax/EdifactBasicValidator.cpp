#include "engine/syntax/EdifactBasicValidator.h"

#include "engine/syntax/SegmentCursor.h"
#include "engine/syntax/ValidationMessageList.h"
#include "engine/syntax/ValidationMessages.h"

#include <cstdint>
#include <string>

namespace nxedi {

namespace {

// Element positions count from 0 after the tag: UNB05 is element 4.
constexpr int kPreparationDate = 3;         //!< UNB04, UNG04
constexpr int kHeaderMandatoryElements = 4; //!< up to the preparation date
constexpr int kUntMandatoryElements = 2;    //!< UNT01 and UNT02
constexpr int kUneMandatoryElements = 1;    //!< UNE01
//! Length of a preparation date written with its century (syntax version 4), as in 20101231.
constexpr std::size_t kCenturyDateLength = 8;

constexpr std::uint8_t Bit(EnvelopePosition position) {
    return static_cast<std::uint8_t>(1U << static_cast<int>(position));
}

using P = EnvelopePosition;

//! UNB05, UNG05, UNH01, UNT02, UNE02, UNZ02. Successions: start or UNZ → UNB → UNG or UNH; UNG → UNH → UNT;
//! UNT → UNH, UNE or UNZ; UNE → UNG or UNZ.
const EnvelopeRules kEdifactRules = {
    {0, 4, 4, 0, 1, 1, 1},
    {0, Bit(P::None) | Bit(P::InterchangeTrailer), Bit(P::InterchangeHeader) | Bit(P::GroupTrailer),
     Bit(P::InterchangeHeader) | Bit(P::GroupHeader) | Bit(P::MessageTrailer), Bit(P::MessageHeader),
     Bit(P::MessageTrailer), Bit(P::MessageTrailer) | Bit(P::GroupTrailer)},
    "",
};

const BasicValidator::CountTexts kSegmentCountTexts = {messages::missingSegmentCount, messages::wrongSegmentCount,
                                                       messages::invalidSegmentCount};
const BasicValidator::CountTexts kMessageCountTexts = {messages::missingMessageCount, messages::wrongMessageCount,
                                                       messages::invalidMessageCount};
const BasicValidator::CountTexts kGroupCountTexts = {messages::missingMessageOrGroupCount, messages::wrongGroupCount,
                                                     messages::invalidGroupCount};

} // namespace

EdifactBasicValidator::EdifactBasicValidator() : envelope(kEdifactRules) {}

EdifactBasicValidator::~EdifactBasicValidator() = default;

void EdifactBasicValidator::CheckControlNumber(EnvelopePosition position, const SegmentCursor &cursor,
                                               ValidationMessageList &list) {
    envelope.CheckControlNumber(position, cursor, list);
}

void EdifactBasicValidator::CheckSegment(const SegmentCursor &cursor, ValidationMessageList &list) {
    const std::string tag = cursor.GetTag();
    // A service string advice only declares delimiters; it is not part of any count.
    if (tag == "UNA")
        return;
    ++segmentCount;
    const EnvelopePosition previous = envelope.GetLastPosition();
    EnvelopePosition position;
    if (tag == "UNH") {
        position = P::MessageHeader;
        segmentCount = 1;
        CheckControlNumber(position, cursor, list);
        ++messageCount;
    } else if (tag == "UNT") {
        position = P::MessageTrailer;
        CheckControlNumber(position, cursor, list);
        CheckCount(segmentCount, kUntMandatoryElements, kSegmentCountTexts, cursor, list);
    } else if (tag == "UNE") {
        position = P::GroupTrailer;
        CheckControlNumber(position, cursor, list);
        CheckCount(messageCount, kUneMandatoryElements, kMessageCountTexts, cursor, list);
    } else if (tag == "UNG") {
        position = P::GroupHeader;
        CheckControlNumber(position, cursor, list);
        messageCount = 0;
        ++groupCount;
        CheckPreparationDate(cursor, list);
    } else if (tag == "UNZ") {
        position = P::InterchangeTrailer;
        CheckControlNumber(position, cursor, list);
        // UNZ01 counts groups when the interchange has them and messages otherwise; only groups are checked.
        if (cursor.GetElementCount() == 0)
            AddError(list, kGroupCountTexts.missing, cursor);
        else if (groupCount > 0)
            CompareCount(groupCount, kGroupCountTexts, cursor, list);
    } else if (tag == "UNB") {
        position = P::InterchangeHeader;
        CheckControlNumber(position, cursor, list);
        groupCount = 0;
        CheckPreparationDate(cursor, list);
    } else {
        return;
    }
    // The order finding comes after the segment's own findings.
    envelope.CheckOrder(position, previous, cursor, list);
}

void EdifactBasicValidator::Finish(const SegmentCursor & /*cursor*/, ValidationMessageList &list) {
    if (envelope.GetLastPosition() != P::InterchangeTrailer)
        AddError(list, messages::missingUnz);
}

// The element is read whole, component separator included, and matched position by position against the
// pattern. A date component of eight characters carries the century (syntax version 4, CCYYMMDD), so it is
// read with a four-digit year; read under the six-digit pattern its century would become the year and its
// year the month.
void EdifactBasicValidator::CheckPreparationDate(const SegmentCursor &cursor, ValidationMessageList &list) {
    if (cursor.GetElementCount() < kHeaderMandatoryElements) {
        AddError(list, messages::missingDateElement4, cursor);
        return;
    }
    const std::string value = cursor.GetElement(kPreparationDate);
    const std::size_t dateLength = cursor.GetSubElementCount(kPreparationDate) > 0
                                       ? cursor.GetSubElement(kPreparationDate, 0).size()
                                       : value.size();
    const char *pattern = dateLength == kCenturyDateLength ? "yyyyMMdd:HHmm" : "yyMMdd:HHmm";
    CheckDateTime(value, pattern, messages::wrongDateElement4, cursor, list);
}

} // namespace nxedi
