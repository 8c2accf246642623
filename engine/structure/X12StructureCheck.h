#pragma once

#include "engine/structure/Finding.h"
#include "engine/structure/StructureLibrary.h"

#include <functional>

namespace nxedi {
class EdiDocument;
}

namespace nxst {

//! The structure check of X12 documents. The dictionary holds no X12 structures yet, so every transaction set
//! gets the one Info finding that says which structure it would need (ST01 with GS08, or ST03 where present)
//! and that its segments were not checked.
class X12StructureCheck {
public:
    using Report = std::function<void(const Finding &)>;

    explicit X12StructureCheck(Report report) : report(std::move(report)) {}

    void Check(const nxedi::EdiDocument &document);

private:
    Report report;
};

} // namespace nxst
