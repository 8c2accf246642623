/*
 * Checks the envelope segments of an X12 file one at a time, in file order, and appends what it
 * finds to the caller's list. CheckSegment maps the tag to an envelope position, keeps the running
 * counts, runs that tag's checks and ends with the order check. The counts carry over from one
 * call to the next, so body segments must be passed in as well, and Finish belongs after the last
 * segment. The EnvelopeTracker, set up with the rule table below, supplies the last position and
 * does the control-number and order checks.
 */
#include "engine/syntax/X12BasicValidator.h"

#include "engine/syntax/SegmentCursor.h"
#include "engine/syntax/ValidationMessageList.h"
#include "engine/syntax/ValidationMessages.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace nxedi {

namespace {

// Element positions count from 0 after the tag: ISA13 is element 12.
constexpr int kIsaElementCount = 16;
constexpr int kIsaDate = 8;              //!< ISA09
constexpr int kIsaTime = 9;              //!< ISA10
constexpr int kIsaAcknowledgment = 13;   //!< ISA14
constexpr int kIsaUsage = 14;            //!< ISA15
// A number of elements, not a position: with 5 present, positions 3 and 4 below can be read.
constexpr int kGsMandatoryElements = 5;  //!< GS01 to GS05
constexpr int kGsDate = 3;               //!< GS04
constexpr int kGsTime = 4;               //!< GS05
constexpr int kSeMandatoryElements = 2;  //!< SE01 and SE02
constexpr int kGeMandatoryElements = 1;  //!< GE01
constexpr int kIeaMandatoryElements = 1; //!< IEA01

// One bit per position lets a set of allowed predecessors fit in a byte; a position above 7 would
// be cut to 0.
constexpr std::uint8_t Bit(EnvelopePosition position) {
    return static_cast<std::uint8_t>(1U << static_cast<int>(position));
}

using P = EnvelopePosition;

//! ISA13, GS06, ST02, SE02, GE02, IEA02. Successions: start or IEA → ISA → GS → ST → SE → ST or GE; GE → GS
//! or IEA.
const EnvelopeRules kX12Rules = {
    {0, 12, 5, 1, 1, 1, 1},
    {0, Bit(P::None) | Bit(P::InterchangeTrailer), Bit(P::InterchangeHeader) | Bit(P::GroupTrailer),
     Bit(P::GroupHeader) | Bit(P::MessageTrailer), Bit(P::MessageHeader), Bit(P::MessageTrailer), Bit(P::GroupTrailer)},
    "-",
};

// Filled by position in the order missing, wrong, invalid, as are the two tables below.
const BasicValidator::CountTexts kSegmentCountTexts = {messages::missingSegmentCount, messages::wrongSegmentCount,
                                                       messages::invalidSegmentCount};
const BasicValidator::CountTexts kTransactionCountTexts = {
    messages::missingTransactionCount, messages::wrongTransactionCount, messages::invalidTransactionCount};
const BasicValidator::CountTexts kGroupCountTexts = {messages::missingGroupCount, messages::wrongGroupCount,
                                                     messages::invalidGroupCount};

//! Appends "<lead><value>]" unless `value` is one of `accepted`.
void CheckCode(const std::string &value, std::initializer_list<const char *> accepted, const char *lead,
               const SegmentCursor &cursor, ValidationMessageList &list) {
    // The whole value must equal a code, so an empty value or a lowercase "p" is reported too.
    for (const char *code : accepted) {
        if (value == code)
            return;
    }
    std::string text = lead;
    text += value;
    text += messages::closingBracket;
    BasicValidator::AddError(list, text, cursor);
}

} // namespace

X12BasicValidator::X12BasicValidator() : envelope(kX12Rules) {}

X12BasicValidator::~X12BasicValidator() = default;

void X12BasicValidator::CheckControlNumber(EnvelopePosition position, const SegmentCursor &cursor,
                                           ValidationMessageList &list) {
    envelope.CheckControlNumber(position, cursor, list);
}

void X12BasicValidator::CheckSegment(const SegmentCursor &cursor, ValidationMessageList &list) {
    // Counted before the tag is looked at, so a trailer includes itself: ST, one body segment and
    // SE give 1, 2, 3.
    ++segmentCount;
    const std::string tag = cursor.GetTag();
    // Read before the tracker is called for this segment, so CheckOrder gets the position that
    // held before it.
    const EnvelopePosition previous = envelope.GetLastPosition();
    EnvelopePosition position;
    if (tag == "ST") {
        position = P::MessageHeader;
        // Drops what was counted before the ST, such as the ISA and GS.
        segmentCount = 1;
        CheckControlNumber(position, cursor, list);
        // Counting headers means a transaction without its SE still counts towards the GE.
        ++transactionCount;
    } else if (tag == "SE") {
        position = P::MessageTrailer;
        CheckControlNumber(position, cursor, list);
        CheckCount(segmentCount, kSeMandatoryElements, kSegmentCountTexts, cursor, list);
    } else if (tag == "GE") {
        position = P::GroupTrailer;
        CheckControlNumber(position, cursor, list);
        CheckCount(transactionCount, kGeMandatoryElements, kTransactionCountTexts, cursor, list);
    } else if (tag == "GS") {
        position = P::GroupHeader;
        CheckControlNumber(position, cursor, list);
        // Reset at the header, not the trailer, so a group without its GE does not pass its count
        // on to the next.
        transactionCount = 0;
        ++groupCount;
        CheckGroupHeaderDates(cursor, list);
    } else if (tag == "IEA") {
        position = P::InterchangeTrailer;
        CheckControlNumber(position, cursor, list);
        CheckCount(groupCount, kIeaMandatoryElements, kGroupCountTexts, cursor, list);
    } else if (tag == "ISA") {
        position = P::InterchangeHeader;
        CheckControlNumber(position, cursor, list);
        groupCount = 0;
        CheckInterchangeHeaderElements(cursor, list);
    } else {
        // Body segments only add to segmentCount; the tracker does not see them, so they do not
        // disturb the succession.
        return;
    }
    // The order finding comes after the segment's own findings.
    envelope.CheckOrder(position, previous, cursor, list);
}

void X12BasicValidator::Finish(const SegmentCursor & /*cursor*/, ValidationMessageList &list) {
    // Added without a cursor, since the finding concerns the file and not one segment.
    if (envelope.GetLastPosition() != P::InterchangeTrailer)
        AddError(list, messages::missingIea);
}

// Dates and times of other lengths are left alone: GS04 may be written with or without the century, GS05
// with or without seconds and hundredths.
void X12BasicValidator::CheckGroupHeaderDates(const SegmentCursor &cursor, ValidationMessageList &list) {
    if (cursor.GetElementCount() < kGsMandatoryElements) {
        AddError(list, messages::missingMandatoryElements, cursor);
        return;
    }
    const std::string date = cursor.GetElement(kGsDate);
    if (date.size() == 6)
        CheckDateTime(date, "YYMMDD", messages::wrongDateElement4, cursor, list);
    else if (date.size() == 8)
        CheckDateTime(date, "YYYYMMDD", messages::wrongDateElement4, cursor, list);

    const std::string time = cursor.GetElement(kGsTime);
    // The lengths 8, 6 and 4 differ, so at most one pattern applies: "1230" skips the first two
    // and is checked as hhmm.
    for (const char *pattern : {"hhmmssff", "hhmmss", "hhmm"}) {
        if (time.size() == std::char_traits<char>::length(pattern)) {
            CheckDateTime(time, pattern, messages::wrongTimeElement5, cursor, list);
            break;
        }
    }
}

void X12BasicValidator::CheckInterchangeHeaderElements(const SegmentCursor &cursor, ValidationMessageList &list) {
    // Returning here keeps the reads below, up to position 14, within the segment.
    if (cursor.GetElementCount() < kIsaElementCount) {
        AddError(list, messages::missingMandatoryElements, cursor);
        return;
    }
    // Unlike in the GS, the pattern does not depend on the value's length, so a date of any length
    // is checked as YYMMDD.
    CheckDateTime(cursor.GetElement(kIsaDate), "YYMMDD", messages::wrongDateElement9, cursor, list);
    CheckDateTime(cursor.GetElement(kIsaTime), "hhmm", messages::wrongTimeElement10, cursor, list);
    CheckCode(cursor.GetElement(kIsaAcknowledgment), {"1", "0"}, messages::illegalBoolean, cursor, list);
    CheckCode(cursor.GetElement(kIsaUsage), {"P", "T", "I"}, messages::unknownUsageIndicator, cursor, list);
}

} // namespace nxedi
