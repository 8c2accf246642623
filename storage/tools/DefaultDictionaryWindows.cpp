#include "storage/tools/DefaultDictionary.h"

#include "common/InstallLayout.h"

// The program is installed with the dictionary beside it; the build path of another machine means nothing here.
std::string DefaultDictionary() {
    return nxco::ShippedDictionary(nxco::ProgramFolder());
}
