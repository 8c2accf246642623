#include "batch/Console.h"

#include "engine/output/PartialFiles.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace nxbatch {

// The console shows the UTF-8 bytes as text; a file or pipe the output goes to gets exactly the bytes that the
// program writes elsewhere, with no CR put before each LF.
void PrepareConsole() {
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    nxedi::RemovePartialFilesOnSignals();
}

} // namespace nxbatch
