#pragma once

#include "engine/syntax/BasicValidator.h"
#include "engine/syntax/EnvelopeTracker.h"

namespace nxedi {

//! Checks the envelopes of an EDIFACT file: UNB/UNZ, UNG/UNE and UNH/UNT references and counts, the
//! preparation dates of UNB and UNG, the order of envelope segments, and that the file ends with a UNZ.
class EdifactBasicValidator : public BasicValidator {
public:
    EdifactBasicValidator();
    ~EdifactBasicValidator() override;

    void CheckSegment(const SegmentCursor &cursor, ValidationMessageList &list) override;
    //! Reports a file whose last envelope segment is not a UNZ.
    void Finish(const SegmentCursor &cursor, ValidationMessageList &list) override;

private:
    //! The shared control-number step with EDIFACT's reference elements.
    void CheckControlNumber(EnvelopePosition position, const SegmentCursor &cursor, ValidationMessageList &list);
    //! The date and time of preparation, element 3 of UNB and UNG.
    static void CheckPreparationDate(const SegmentCursor &cursor, ValidationMessageList &list);

    //! Segments since the last UNH, the UNH included.
    int segmentCount = 0;
    //! UNG segments since the last UNB.
    int groupCount = 0;
    //! UNH segments since the last UNG; a UNB does not reset it.
    int messageCount = 0;
    //! Control numbers, last position and order reports.
    EnvelopeTracker envelope;
};

} // namespace nxedi
