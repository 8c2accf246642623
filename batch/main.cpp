#include "batch/BatchRunner.h"
#include "engine/output/PartialFiles.h"

int main(int argc, char **argv) {
    // A run ended by SIGTERM or SIGINT leaves no partial output file behind.
    nxedi::RemovePartialFilesOnSignals();
    return nxbatch::RunBatch(argc, argv);
}
