/*
 * Runs one batch translation and exits with its code.
 */
#include "batch/BatchRunner.h"
#include "batch/Console.h"

int main(int argc, char **argv) {
    // Must come first, as RunBatch prints at once.
    nxbatch::PrepareConsole();
    return nxbatch::RunBatch(argc, argv);
}
