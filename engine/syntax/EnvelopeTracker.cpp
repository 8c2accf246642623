/*
 * Remembers the latest control number for each envelope position, compares a trailer's number with
 * its header's, and checks each segment's predecessor against a rule table. CheckControlNumber
 * overwrites the last position, so a caller must fetch that first and hand it to CheckOrder as
 * `previous`.
 */
#include "engine/syntax/EnvelopeTracker.h"

#include "engine/syntax/BasicValidator.h"
#include "engine/syntax/SegmentCursor.h"
#include "engine/syntax/ValidationMessageList.h"
#include "engine/syntax/ValidationMessages.h"

#include <utility>

namespace nxedi {

namespace {

std::size_t Slot(EnvelopePosition position) {
    return static_cast<std::size_t>(position);
}

bool IsTrailer(EnvelopePosition position) {
    return position == EnvelopePosition::MessageTrailer || position == EnvelopePosition::GroupTrailer ||
           position == EnvelopePosition::InterchangeTrailer;
}

//! The header a trailer closes: 4 closes 3, 5 closes 2, 6 closes 1.
EnvelopePosition HeaderOf(EnvelopePosition trailer) {
    return static_cast<EnvelopePosition>(kEnvelopePositionCount - static_cast<int>(trailer));
}

} // namespace

EnvelopeTracker::EnvelopeTracker(const EnvelopeRules &rules) : rules(rules) {
    // A trailer whose header never came is compared with this initial value.
    controlNumbers.fill(rules.initialControlNumber);
}

void EnvelopeTracker::CheckControlNumber(EnvelopePosition position, const SegmentCursor &cursor,
                                         ValidationMessageList &list) {
    const int element = rules.controlNumberElements[Slot(position)];
    std::string &recorded = controlNumbers[Slot(position)];
    if (cursor.GetElementCount() <= element) {
        BasicValidator::AddError(list, messages::missingControlNumber, cursor);
        // Clearing keeps a later trailer from matching the number of an earlier envelope.
        recorded.clear();
    } else if (std::string value = cursor.GetElement(element); value.empty()) {
        BasicValidator::AddError(list, messages::emptyControlNumber, cursor);
        recorded.clear();
    } else {
        recorded = std::move(value);
        // Compared as text, so "1" and "0001" differ.
        if (IsTrailer(position) && controlNumbers[Slot(HeaderOf(position))] != recorded) {
            std::string text = messages::controlNumbersDiffer;
            text += controlNumbers[Slot(HeaderOf(position))];
            text += messages::controlNumbersActual;
            text += recorded;
            text += messages::closingBracket;
            BasicValidator::AddError(list, text, cursor);
        }
    }
    lastPosition = position;
}

void EnvelopeTracker::CheckOrder(EnvelopePosition position, EnvelopePosition previous, const SegmentCursor &cursor,
                                 ValidationMessageList &list) {
    // Bit n of the mask permits position n as predecessor: EDIFACT's UNT has mask 8, so previous 3
    // (UNH) shifts to 1 and passes, while 4 gives 0.
    const bool allowed = (rules.allowedPredecessors[Slot(position)] >> static_cast<int>(previous)) & 1U;
    if (allowed || orderReported[Slot(position)])
        return;
    // Set once and not cleared here, so a repeated misplacement adds no further finding for that
    // position.
    orderReported[Slot(position)] = true;
    BasicValidator::AddError(list, messages::missingSegmentBefore, cursor);
}

} // namespace nxedi
