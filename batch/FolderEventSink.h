#pragma once

#include "engine/sink/EventSink.h"

#include <string>

namespace nxbatch {

//! The sink of one file of a folder run. Files are translated at the same time, so nothing is printed while a
//! run goes on: the sink keeps what the single-file console would show (messages, and detail messages while
//! debug is on) for the folder run to print in input order, and the number of records from the map summaries.
class FolderEventSink : public nxedi::EventSink {
public:
    explicit FolderEventSink(bool debug);
    ~FolderEventSink() override;

    //! Keeps the text as a line; takes the record count from the map summary.
    void OnMessage(const std::string &text) override;
    //! Keeps the text as a line while IsDebug() gives true.
    void OnDebugMessage(const std::string &text) override;
    //! Nothing.
    void OnProgressStart(int total) override;
    //! Nothing.
    void OnProgress(int position) override;
    //! Nothing.
    void BeginUpdate() override;
    //! Nothing.
    void EndUpdate() override;

    //! The lines kept, each with its line end, as UTF-8.
    const std::string &Lines() const { return lines; }
    //! The output records (rows) of the map summaries, added up over the runs that reported to the sink.
    long long Records() const { return records; }

private:
    std::string lines;
    long long records = 0;
};

} // namespace nxbatch
