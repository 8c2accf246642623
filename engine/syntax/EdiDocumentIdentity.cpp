#include "engine/syntax/EdiDocument.h"

#include "common/SValidate.h"
#include "engine/syntax/SegmentCursor.h"

namespace nxedi {

// A map is found by the kind of document and its sender: ST01 and ISA06 in X12, UNH02 and UNB02 in
// EDIFACT. The search stops at the first transaction set or message header; a later interchange header
// before it replaces the sender.
std::string EdiDocument::GetIdentity() const {
    std::string document;
    std::string sender;
    try {
        const bool x12 = standard == EdiStandard::X12;
        const char *headerTag = x12 ? "ISA" : "UNB";
        const char *messageTag = x12 ? "ST" : "UNH";
        const int senderElement = x12 ? 5 : 1;
        const int typeElement = x12 ? 0 : 1;
        const int headerMinimum = x12 ? 6 : 2;
        SegmentCursor cursor = GetCursor();
        while (cursor.Next()) {
            // Both segments sought have at least two elements; a file may hold very many empty segments.
            if (cursor.GetElementCount() < 2)
                continue;
            const std::string tag = cursor.GetTag();
            if (tag == headerTag && cursor.GetElementCount() >= headerMinimum) {
                sender = cursor.GetElement(senderElement);
                nxco::SValidate::Trim(sender, ' ');
            } else if (tag == messageTag && cursor.GetElementCount() >= 2) {
                document = cursor.GetElement(typeElement) + " - ";
                break;
            }
        }
    } catch (...) {
        // The identity found so far stands.
    }
    return document + sender;
}

} // namespace nxedi
