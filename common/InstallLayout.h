#pragma once

#include <string>

namespace nxco {

//! The folder of the running program with a trailing separator; empty when the system cannot tell.
std::string ProgramFolder();

//! The dictionary database shipped with the program whose folder is `programFolder`: on Windows edid.db beside
//! the program; elsewhere `<prefix>/share/parvolin/edid.db` for a program installed in `<prefix>/bin`. Empty when
//! there is none, as for a program run from its build folder.
std::string ShippedDictionary(const std::string &programFolder);

//! The folder of the dictionary's sources shipped with the program whose folder is `programFolder` (the UN
//! directory files as published, the X12 tables), from which the dictionary is converted where it is used: on
//! Windows the folder "dictionary" beside the program; elsewhere `<prefix>/share/parvolin/dictionary` for a
//! program installed in `<prefix>/bin`. Empty when there is none.
std::string ShippedDictionarySources(const std::string &programFolder);

//! The dictionary that provisioning copies into a new per-user folder for the program whose folder is
//! `programFolder`: the shipped one; elsewhere than on Windows, without one, the dictionary this build made.
std::string DefaultDictionary(const std::string &programFolder);

//! The help document "Parvolin.pdf" of the program whose folder is `programFolder`: beside the program, or, for
//! a program installed in `<prefix>/bin` on a system other than Windows, `<prefix>/share/doc/parvolin/`. The
//! path beside the program when neither file exists, so that opening it reports the file as missing.
std::string ShippedManual(const std::string &programFolder);

} // namespace nxco
