#include "batch/Console.h"

#include "engine/output/PartialFiles.h"

namespace nxbatch {

// The terminal takes UTF-8 and LF as they are.
void PrepareConsole() {
    nxedi::RemovePartialFilesOnSignals();
}

} // namespace nxbatch
