#pragma once

#include "engine/structure/Finding.h"

#include <memory>
#include <string>

namespace nxco {
class TextFile;
}

namespace nxedi {

class EdiDocument;
class EventSink;

//! The findings of one run, reported in file order: the envelope findings (with the validate switch) and the
//! structure findings (with the structure switch), each printed through the sink as the envelope findings
//! always were (severity word, text, segment) and, when a findings file is asked for, written to it as a line
//! of RFC 4180 CSV as it is found. Nothing here stops a translation: a finding is never a failure.
class FindingsReport {
public:
    //! The findings file's header line.
    static constexpr const char *kHeader = "severity,level,code,interchange,group,message,position,tag,loop,element,"
                                           "component,repetition,reference,line,offset,text";

    //! The failure of a run whose findings file would be its input, its output, a database or a database's
    //! companion file; told before anything is read.
    static constexpr const char *kFindingsProtected =
        "The findings file is the input, the output or a database file; choose another findings file.";

    FindingsReport(bool validate, bool structure, std::string findingsPath, std::string dictionaryPath);
    ~FindingsReport();
    FindingsReport(const FindingsReport &) = delete;
    FindingsReport &operator=(const FindingsReport &) = delete;

    //! Checks `document` and reports every finding through `sink`. Throws ExceptionEdi when the findings file
    //! cannot be written, nxsl::ExceptionSl when the dictionary's structures cannot be read.
    void Report(const EdiDocument &document, EventSink &sink);
    //! The Error findings reported so far.
    int ErrorCount() const { return errors; }

    //! One finding as a line of the findings file: every cell quoted where it must be, text as UTF-8 (bytes that
    //! are no UTF-8 taken as Latin-1), control characters as blanks.
    static std::string CsvLine(const nxst::Finding &finding);

private:
    void Emit(const nxst::Finding &finding, EventSink &sink);

    bool validate;
    bool structure;
    std::string findingsPath;
    std::string dictionaryPath;
    std::unique_ptr<nxco::TextFile> file;
    int errors = 0;
};

} // namespace nxedi
