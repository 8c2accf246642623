// Envelope validation of a loaded document; the rest of EdiDocument is in EdiDocument.cpp.
#include "engine/syntax/EdiDocument.h"

#include "common/ExceptionCo.h"
#include "engine/syntax/EdifactBasicValidator.h"
#include "engine/syntax/SegmentCursor.h"
#include "engine/syntax/ValidationMessageList.h"
#include "engine/syntax/X12BasicValidator.h"

#include <memory>

namespace nxedi {

void EdiDocument::Validate(ValidationMessageList &list) const {
    std::unique_ptr<BasicValidator> validator;
    try {
        if (standard == EdiStandard::X12)
            validator = std::make_unique<X12BasicValidator>();
        else if (standard == EdiStandard::Edifact)
            validator = std::make_unique<EdifactBasicValidator>();
        else
            return;
        SegmentCursor cursor = GetCursor();
        while (cursor.Next())
            validator->CheckSegment(cursor, list);
        validator->Finish(cursor, list);
    } catch (nxco::ExceptionCo *failure) {
        // The byte buffer throws its index failure as a pointer that the catcher owns.
        delete failure;
    } catch (...) {
        // Validation never fails a translation; the findings made so far stay in the list.
    }
}

} // namespace nxedi
