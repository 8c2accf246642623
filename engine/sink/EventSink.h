#pragma once

#include <string>

namespace nxedi {

//! The channel through which a translation run talks back to its front end: user messages, detail (debug)
//! messages, progress, the stop request and the finished table column by column and cell by cell. The engine
//! never prints on its own; it only calls the sink it was given. Every front end derives its own sink; the
//! defaults of this base class write to standard output.
//!
//! The virtual operations are declared in a fixed slot order that front ends rely on: destructor, OnMessage,
//! OnDebugMessage, OnProgressStart, OnProgress, IsStopRequested, IsDebug, SetDebug, OnColumn, OnCell,
//! BeginUpdate, EndUpdate. Do not reorder them.
class EventSink {
public:
    virtual ~EventSink();

    //! A user message: by default the text and a line end on standard output.
    virtual void OnMessage(const std::string &text);
    //! A detail message: by default written like OnMessage, but only while IsDebug() is true.
    virtual void OnDebugMessage(const std::string &text);
    //! A pass starts over `total` segments: by default an empty line; the total is not used.
    virtual void OnProgressStart(int total);
    //! `position` segments are done (0 from passes that do not count): by default one "." without a line end
    //! when position is greater than 0. Standard output is not flushed here, so that a large file does not
    //! cost one system call per dot.
    virtual void OnProgress(int position);
    //! Whether the front end asks the run to stop; asked right after each OnProgress. By default false.
    virtual bool IsStopRequested();
    //! Whether detail messages are shown.
    virtual bool IsDebug();
    //! Turns detail messages on or off.
    virtual void SetDebug(bool flag);
    //! One included column of the finished table, in column order. By default nothing.
    virtual void OnColumn(int column, const std::string &segment, const std::string &name);
    //! One cell of the finished table, row by row; `value` may be null (a repeat column without any value).
    //! By default nothing.
    virtual void OnCell(int column, int row, const std::string &name, const char *value);
    //! Suspends the front end's redrawing; the engine never calls it.
    virtual void BeginUpdate() = 0;
    //! Resumes the front end's redrawing; the engine never calls it.
    virtual void EndUpdate() = 0;

    //! Whether the front end shows the finished table; when not, the run skips the OnColumn and OnCell calls.
    //! Not a virtual operation: a sink that ignores the table says so once.
    bool IsTableShown() const { return tableShown; }

protected:
    explicit EventSink(bool debug);
    //! For sinks whose OnColumn and OnCell do nothing.
    void SetTableShown(bool shown) { tableShown = shown; }

private:
    //! Whether detail messages are shown.
    bool debug;
    //! Whether OnColumn and OnCell are wanted.
    bool tableShown = true;
};

} // namespace nxedi
