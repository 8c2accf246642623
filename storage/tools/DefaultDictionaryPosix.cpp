#include "storage/tools/DefaultDictionary.h"

#include "common/InstallLayout.h"

// An installed program takes the dictionary its package ships; one run from the build folder the build's own.
std::string DefaultDictionary() {
    const std::string shipped = nxco::ShippedDictionary(nxco::ProgramFolder());
    return shipped.empty() ? std::string(PARVOLIN_BUILT_DICTIONARY) : shipped;
}
