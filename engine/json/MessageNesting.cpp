/*
 * Chooses between the two nestings that need no message structure, falling back to file order for
 * every standard but X12.
 */
#include "engine/json/MessageNesting.h"

#include "engine/json/FlatNesting.h"
#include "engine/json/HierarchyNesting.h"
#include "engine/syntax/EdiDocument.h"

namespace nxedi {

std::unique_ptr<MessageNesting> NestingWithoutStructure(EdiStandard standard) {
    if (standard == EdiStandard::X12)
        return std::make_unique<HierarchyNesting>();
    return std::make_unique<FlatNesting>();
}

} // namespace nxedi
