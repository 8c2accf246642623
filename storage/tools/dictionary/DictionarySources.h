#pragma once

#include "storage/Provisioning.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace nxdict {

//! The sources of the dictionary in one folder, laid out as data/ of the source tree and as the packages ship
//! them, unchanged:
//!   untdid-d01b/   EDSD.01B, EDCD.01B, EDED.01B, UNCL.01B: the UN/EDIFACT directory D.01B as the UN publishes
//!                  it, with its licence LICENAGR.TXT
//!   edifact/       service-segments.tsv: the EDIFACT service segments, which the directory leaves out
//!   x12/           segments.tsv, segment_elements.tsv, composites.tsv, element_names.tsv, codes.tsv: the X12
//!                  facts, with their licences in licenses/
//! Converting them gives the dictionary database edid.db; the same files give the same bytes.
class DictionarySources : public nxsl::DictionarySource {
public:
    explicit DictionarySources(std::filesystem::path folder) : folder(std::move(folder)) {}

    //! Every file the conversion reads, in the order it reads them.
    std::vector<std::filesystem::path> Inputs() const;
    //! Whether every input file is there.
    bool Complete() const;

    //! A digest of the inputs' bytes and of the conversion's own version (never 0), written into the header of
    //! the database that the conversion makes.
    std::uint32_t Stamp() const override;
    //! Converts the sources into the database `path`, an empty or missing file. Throws ExceptionSl(0, what is
    //! wrong, the path of the file) when a source cannot be read or the database cannot be written.
    void WriteTo(const std::filesystem::path &path) const override;
    std::string Origin() const override;

private:
    std::filesystem::path folder;
};

//! The dictionary that provisioning gives a per-user folder for the program whose folder is `programFolder`:
//! the database built at install when it lies there (nxco::ShippedDictionary), else the sources shipped with the
//! program, converted (nxco::ShippedDictionarySources, as in the Windows zip, where no installer runs), else the
//! dictionary of the build the program was run from. Null when there is none.
std::unique_ptr<nxsl::DictionarySource> ProgramDictionary(const std::string &programFolder);

} // namespace nxdict
