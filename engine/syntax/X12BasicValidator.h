#pragma once

#include "engine/syntax/BasicValidator.h"
#include "engine/syntax/EnvelopeTracker.h"

namespace nxedi {

//! Checks the envelopes of an X12 file: ISA/IEA, GS/GE and ST/SE control numbers and counts, the dates and
//! times of ISA and GS, ISA14 and ISA15, the order of envelope segments, and that the file ends with an IEA.
class X12BasicValidator : public BasicValidator {
public:
    X12BasicValidator();
    ~X12BasicValidator() override;

    void CheckSegment(const SegmentCursor &cursor, ValidationMessageList &list) override;
    //! Reports a file whose last envelope segment is not an IEA.
    void Finish(const SegmentCursor &cursor, ValidationMessageList &list) override;

private:
    //! The shared control-number step with X12's control-number elements.
    void CheckControlNumber(EnvelopePosition position, const SegmentCursor &cursor, ValidationMessageList &list);
    //! Date (GS04) and time (GS05) of a group header.
    static void CheckGroupHeaderDates(const SegmentCursor &cursor, ValidationMessageList &list);
    //! Date, time, acknowledgment flag and usage indicator of an interchange header.
    static void CheckInterchangeHeaderElements(const SegmentCursor &cursor, ValidationMessageList &list);

    //! Segments since the last ST, the ST included.
    int segmentCount = 0;
    //! ST segments since the last GS.
    int transactionCount = 0;
    //! GS segments since the last ISA.
    int groupCount = 0;
    //! Control numbers, last position and order reports.
    EnvelopeTracker envelope;
};

} // namespace nxedi
