/*
 * Sorts a segment tag into party opener, party member or neither by exact lookup in fixed lists,
 * one pair per standard.
 */
#include "engine/table/PartyGroups.h"

#include <algorithm>
#include <array>

namespace nxedi {

namespace {

//! Dictionary standard number of X12.
constexpr int x12Standard = 2;

// Keep each array's size equal to its tag count: a larger size leaves empty entries, which an
// empty tag would match.
constexpr std::array<std::string_view, 2> x12Parties = {"N1", "NM1"};
constexpr std::array<std::string_view, 6> x12Members = {"N2", "N3", "N4", "PER", "REF", "DMG"};
constexpr std::array<std::string_view, 1> edifactParties = {"NAD"};
constexpr std::array<std::string_view, 6> edifactMembers = {"LOC", "FII", "RFF", "DTM", "CTA", "COM"};

template <std::size_t N> bool Holds(const std::array<std::string_view, N> &tags, std::string_view tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

} // namespace

PartyGroups::Role PartyGroups::RoleOf(int standardNumber, std::string_view tag) {
    // Any number but 2 selects the EDIFACT lists: "REF" gives Member for 2 but Other for 12.
    const bool x12 = standardNumber == x12Standard;
    if (x12 ? Holds(x12Parties, tag) : Holds(edifactParties, tag))
        return Role::Party;
    if (x12 ? Holds(x12Members, tag) : Holds(edifactMembers, tag))
        return Role::Member;
    return Role::Other;
}

} // namespace nxedi
