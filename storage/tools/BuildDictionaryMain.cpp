// BuildDictionary: converts the dictionary's sources into the dictionary database edid.db.
//
//   BuildDictionary --sources FOLDER OUTPUT
//
// FOLDER holds the sources as data/ of the source tree and the packages lay them out (nxdict::DictionarySources):
// the UN/EDIFACT directory files as the UN publishes them, the EDIFACT service segments and the X12 tables. The
// packages run it where the dictionary is used: at install, and through provisioning where no installer runs.
//
// The output is written under a temporary name beside OUTPUT and renamed into place when complete, replacing an
// earlier file; the same sources give the same bytes. Exit code 0 on success, 1 with a message on standard error
// otherwise.

#include "storage/ExceptionSl.h"
#include "storage/ProvisioningFiles.h"
#include "storage/tools/dictionary/DictionarySources.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

int Usage(const char *program) {
    std::fprintf(stderr, "usage: %s --sources FOLDER OUTPUT\n", program);
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4 || std::strcmp(argv[1], "--sources") != 0)
        return Usage(argv[0]);
    const std::filesystem::path sources = argv[2];
    const std::filesystem::path output = argv[3];

    std::filesystem::path temporary;
    if (const std::error_code error = nxsl::CreateTemporaryBeside(output, temporary)) {
        std::fprintf(stderr, "BuildDictionary: cannot write %s: %s\n", argv[3], error.message().c_str());
        return 1;
    }
    try {
        nxdict::DictionarySources(sources).WriteTo(temporary);
        // Readable by everyone, as the rest of an installation.
        nxsl::MakeReadableFile(temporary);
        if (const std::error_code error = nxsl::ReplaceWith(temporary, output))
            throw nxsl::ExceptionSl(0, "cannot put the dictionary in place: " + error.message(), argv[3]);
    } catch (const nxsl::ExceptionSl &failure) {
        nxsl::RemoveFile(temporary);
        std::fprintf(stderr, "BuildDictionary: %s: %s\n", argv[3], failure.GetMessage().c_str());
        return 1;
    }
    return 0;
}
