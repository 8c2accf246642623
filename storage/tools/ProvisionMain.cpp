// ParvolinProvision: prepares the per-user folder (see nxsl::ProvisionUserFolder).
//
//   ParvolinProvision [--dictionary FILE] [FOLDER]
//
// FOLDER defaults to the per-user folder. The dictionary is the database FILE, or else the one built at install
// beside the programs; where no installer ran (the Windows zip), the sources shipped with the programs are
// converted. An existing config.db is left untouched; an existing edid.db only gives way to a newer dictionary
// of the programs'. Exit code 0 on success, 1 on failure.

#include "common/InstallLayout.h"
#include "common/UserFolder.h"
#include "storage/ExceptionSl.h"
#include "storage/Provisioning.h"
#include "storage/tools/dictionary/DictionarySources.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

int main(int argc, char **argv) {
    std::string dictionary;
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
    std::unique_ptr<nxsl::DictionarySource> source;
    if (!dictionary.empty()) {
        if (std::filesystem::is_regular_file(dictionary))
            source = std::make_unique<nxsl::DictionaryFile>(dictionary);
    } else
        source = nxdict::ProgramDictionary(nxco::ProgramFolder());

    try {
        const nxsl::ProvisionReport report = nxsl::ProvisionUserFolder(folder, source.get());
        std::printf("%s: %s\n", folder.c_str(), report.folderCreated ? "folder created" : "folder exists");
        std::printf("config.db: %s\n", report.configCreated ? "created" : "kept");
        if (report.dictionaryCopied)
            std::printf("edid.db: made from %s\n", source->Origin().c_str());
        else if (report.dictionaryReplaced)
            std::printf("edid.db: replaced by the dictionary of %s\n", source->Origin().c_str());
        else if (report.dictionaryCreated)
            std::printf("edid.db: created (schema only)\n");
        else if (!report.dictionaryKept.empty())
            std::printf("edid.db: kept; the dictionary of %s could not replace it: %s\n", source->Origin().c_str(),
                        report.dictionaryKept.c_str());
        else
            std::printf("edid.db: kept\n");
    } catch (const nxsl::ExceptionSl &error) {
        std::printf("ERROR: %s\n", error.GetLines().c_str());
        return 1;
    }
    return 0;
}
