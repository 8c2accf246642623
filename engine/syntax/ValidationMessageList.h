#pragma once

#include "engine/syntax/ValidationMessage.h"

#include <cstddef>
#include <vector>

namespace nxedi {

//! The findings of one validation, in the order they were made. Records are appended, never removed.
class ValidationMessageList {
public:
    //! Appends a record at the end.
    void Add(ValidationMessage message);

    int GetCount() const { return static_cast<int>(messages.size()); }
    bool IsEmpty() const { return messages.empty(); }
    //! Record i; i must lie in [0, GetCount()).
    const ValidationMessage &operator[](int i) const { return messages[static_cast<std::size_t>(i)]; }

    std::vector<ValidationMessage>::const_iterator begin() const { return messages.begin(); }
    std::vector<ValidationMessage>::const_iterator end() const { return messages.end(); }

private:
    //! The records in the order they were added.
    std::vector<ValidationMessage> messages;
};

} // namespace nxedi
