#pragma once

#include "engine/structure/Finding.h"
#include "engine/structure/StructureLibrary.h"

#include <functional>

namespace nxedi {
class EdiDocument;
}

namespace nxst {

//! The EDIFACT structure check of a large document in parts at once, one thread each: each part starts at a UNH
//! and ends where the next begins. `report` is called on the calling thread only, with every finding in file order
//! and complete (control references and lines as the whole-file check gives them), while the parts are still being
//! checked: a part ahead of its turn keeps a bounded number of findings and then waits. A small document, or a
//! machine of one core, is checked in one pass on the calling thread.
void CheckEdifactInParts(const StructureLibrary &library, const nxedi::EdiDocument &document,
                         const std::function<void(const Finding &)> &report);

} // namespace nxst
