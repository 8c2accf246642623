#pragma once

#include <string_view>

namespace nxedi {

//! Where a party's own segments are: a party segment that its role code labels (X12 N1 or NM1 "Ship To", EDIFACT
//! NAD "Buyer") opens a group, and the segments right after it that describe that party (its address, contacts
//! and references) belong to the group until the first segment of another kind. A member's label is the party's
//! label, a blank and the member's own label, so that every party's address gets columns of its own.
//!
//! Members, per standard:
//! - X12 (N1, NM1): N2 N3 N4 PER REF DMG (additional name, address, place, contact, reference, demographics);
//! - EDIFACT (NAD): LOC FII RFF DTM CTA COM (place, financial institution, reference, date, contact, its means of
//!   communication).
class PartyGroups {
public:
    //! What a segment tag is to party groups.
    enum class Role {
        Other,  //!< ends a group
        Party,  //!< opens a group when its role code labels it, else ends one
        Member, //!< belongs to the group it follows; outside a group labelled as usual
    };

    //! The role of `tag` in the standard of dictionary number `standardNumber` (2 X12, 12 EDIFACT).
    static Role RoleOf(int standardNumber, std::string_view tag);
};

} // namespace nxedi
