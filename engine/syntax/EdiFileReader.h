#pragma once

#include <memory>

namespace nxedi {

class EdiDocument;

//! Loads interchange files. Holds no state.
class EdiFileReader {
public:
    //! Reads the whole file at path and parses it. A path that cannot be opened gives an empty document,
    //! which fails to parse with the separator message. Throws ExceptionEdi "Unable to read  file." when
    //! reading fails or the file is too large for token offsets; parse failures pass unchanged.
    std::unique_ptr<EdiDocument> Read(const char *path) const;
};

} // namespace nxedi
