#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace nxedi {

class SegmentCursor;
class ValidationMessageList;

//! The envelope segments of both standards, by role. Trailers pair with headers: 4 with 3, 5 with 2, 6 with 1.
enum class EnvelopePosition : int {
    None = 0,               //!< no envelope segment handled yet
    InterchangeHeader = 1,  //!< ISA, UNB
    GroupHeader = 2,        //!< GS, UNG
    MessageHeader = 3,      //!< ST, UNH
    MessageTrailer = 4,     //!< SE, UNT
    GroupTrailer = 5,       //!< GE, UNE
    InterchangeTrailer = 6, //!< IEA, UNZ
};

//! Number of EnvelopePosition values.
inline constexpr int kEnvelopePositionCount = 7;

//! What a standard fixes about its envelope segments.
struct EnvelopeRules {
    //! Element (counted from 0 after the tag) holding each position's control number; entry 0 unused.
    std::array<int, kEnvelopePositionCount> controlNumberElements;
    //! For each position, a bit per position that may directly precede it (bit 0: the start of the file).
    std::array<std::uint8_t, kEnvelopePositionCount> allowedPredecessors;
    //! What a header's control number is taken to be before the header appears.
    const char *initialControlNumber;
};

//! The bookkeeping both envelope validators share: the last control number seen per position, the position of
//! the last envelope segment and which positions were already reported as out of order. Lives as long as its
//! validator; nothing is reset between interchanges of one file.
class EnvelopeTracker {
public:
    //! `rules` must outlive the tracker.
    explicit EnvelopeTracker(const EnvelopeRules &rules);

    //! Records the control number of the envelope segment `cursor` stands on and, for a trailer, compares it
    //! with its header's most recent number. Reports a missing or empty number and a mismatch; always makes
    //! `position` the last position.
    void CheckControlNumber(EnvelopePosition position, const SegmentCursor &cursor, ValidationMessageList &list);

    //! Reports the segment at `position` when `previous` may not directly precede it, once per position in a
    //! file, so a single missing segment is not reported again at every later header of its kind.
    void CheckOrder(EnvelopePosition position, EnvelopePosition previous, const SegmentCursor &cursor,
                    ValidationMessageList &list);

    EnvelopePosition GetLastPosition() const { return lastPosition; }

private:
    //! The standard's elements and successions.
    const EnvelopeRules &rules;
    //! The last control number recorded per position; entry 0 unused.
    std::array<std::string, kEnvelopePositionCount> controlNumbers;
    //! The position of the last envelope segment handled.
    EnvelopePosition lastPosition = EnvelopePosition::None;
    //! Positions already reported as out of order.
    std::array<bool, kEnvelopePositionCount> orderReported{};
};

} // namespace nxedi
