#include "batch/BatchRunner.h"

int main(int argc, char **argv) {
    return nxbatch::RunBatch(argc, argv);
}
