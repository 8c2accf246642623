/*
 * Collects findings; Add moves its by-value parameter into the vector.
 */
#include "engine/syntax/ValidationMessageList.h"

#include <utility>

namespace nxedi {

void ValidationMessageList::Add(ValidationMessage message) {
    messages.push_back(std::move(message));
}

} // namespace nxedi
