// ParvolinProvision: prepares the per-user folder for a first start (see nxsl::ProvisionUserFolder).
//
//   ParvolinProvision [--dictionary FILE] [FOLDER]
//
// FOLDER defaults to the per-user folder; FILE to the dictionary an installed package ships or the one of this
// build (on Windows, edid.db beside the program). Existing databases are left untouched. Exit code 0 on success,
// 1 on failure.

#include "common/InstallLayout.h"
#include "common/UserFolder.h"
#include "storage/ExceptionSl.h"
#include "storage/Provisioning.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char **argv) {
    std::string dictionary = nxco::DefaultDictionary(nxco::ProgramFolder());
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dictionary") == 0 && i + 1 < argc) {
            dictionary = argv[++i];
        } else if (argv[i][0] != '-' && folder.empty()) {
            folder = argv[i];
        } else {
            std::printf("usage: %s [--dictionary FILE] [FOLDER]\n", argv[0]);
            return 1;
        }
    }
    if (folder.empty()) {
        const auto userFolder = nxco::UserFolder();
        if (!userFolder) {
            std::printf("ERROR: unable to retrieve user directory\n");
            return 1;
        }
        folder = *userFolder;
    }

    try {
        const nxsl::ProvisionReport report = nxsl::ProvisionUserFolder(folder, dictionary);
        std::printf("%s: %s\n", folder.c_str(), report.folderCreated ? "folder created" : "folder exists");
        std::printf("config.db: %s\n", report.configCreated ? "created" : "kept");
        if (report.dictionaryCopied)
            std::printf("edid.db: copied from %s\n", dictionary.c_str());
        else
            std::printf("edid.db: %s\n", report.dictionaryCreated ? "created (schema only)" : "kept");
    } catch (const nxsl::ExceptionSl &error) {
        std::printf("ERROR: %s\n", error.GetLines().c_str());
        return 1;
    }
    return 0;
}
