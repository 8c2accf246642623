#pragma once

#include "engine/structure/StructureModel.h"

#include <map>
#include <memory>
#include <string>

namespace nxst {

//! Every message structure of the dictionary database, loaded once and never changed afterwards, so that any
//! number of checks may read it at once. Made only when a check asks for it (Load); a translation without the
//! check never reads the structure tables.
class StructureLibrary {
public:
    //! Reads the structure tables of the dictionary `path`. A dictionary without them (made by an earlier
    //! version, or by a user) gives an empty library. Throws nxsl::ExceptionSl when the database cannot be read.
    static std::shared_ptr<const StructureLibrary> Load(const std::string &path);

    //! The structure of message `type` in `directory` ("ORDERS", "D.96A"); null when there is none.
    const MessageStructure *Find(const std::string &directory, const std::string &type) const;
    //! The definition of a segment in `directory`, service segments included; null when there is none.
    const SegmentRule *Segment(const std::string &directory, const std::string &tag) const;
    //! X12: the definition of segment use `use` of `directory` (its elements as the guide uses them there).
    const SegmentRule *Use(const std::string &directory, long use) const;
    //! X12: whether some transaction set of `directory` names segment `tag`.
    bool DefinesX12(const std::string &directory, const std::string &tag) const;
    bool IsEmpty() const { return messages.empty(); }

private:
    using Key = std::pair<std::string, std::string>; // directory, name
    std::map<Key, MessageStructure> messages;
    std::map<Key, SegmentRule> segments;
    std::map<Key, std::set<std::string, std::less<>>> codes;
    std::map<std::pair<std::string, long>, SegmentRule> uses;
    std::set<Key> x12Tags;
};

} // namespace nxst
