#pragma once

#include <string>
#include <vector>

namespace nxbatch {

//! What became of one file of a folder run.
struct FileOutcome {
    enum class State {
        Translated, //!< the output was written
        Failed,     //!< no output was written; `failure` says why
        Skipped,    //!< not an interchange file, so not translated
    };
    State state = State::Failed;
    //! The input's name below the input folder.
    std::string relative;
    //! The maps the file was translated with, each once, in the order first used (one unless it was split).
    std::vector<std::string> maps;
    //! The outputs written when the file was split into parts; 0 when it was not split.
    int parts = 0;
    //! Output records (rows) written.
    long long records = 0;
    //! Errors that the structure check (-structure) found; the folder run ends with exit code 2 when any file has
    //! some. 0 without the check.
    long long findings = 0;
    //! With a map store that is only read: the fields the file's runs found that their maps lack, which a run
    //! that saves would have added.
    long long fieldsNotSaved = 0;
    //! Time the file took, in seconds.
    double seconds = 0;
    //! What the single-file console would have shown of the run (its messages, with debug its detail too).
    std::string log;
    //! The failure's lines ("ERROR: " and the text, then any detail), each with its line end.
    std::string failure;
};

} // namespace nxbatch
