#pragma once

#include "engine/sink/EventSink.h"

namespace nxedi {

//! The .NET component's sink: a run of the component is silent. User messages, progress and the finished table
//! are dropped; only detail messages reach standard output, and only while debug is on. The host learns of a
//! failure through the result of Execute and its error text, never through this sink. A run of the component
//! cannot be stopped (IsStopRequested keeps the base answer, false).
class EmptyEventSink : public EventSink {
public:
    explicit EmptyEventSink(bool debug);
    //! Flushes standard output while debug is on.
    ~EmptyEventSink() override;

    //! Nothing.
    void OnMessage(const std::string &text) override;
    //! The text and a line end on standard output while IsDebug() gives true; otherwise nothing.
    void OnDebugMessage(const std::string &text) override;
    //! Nothing.
    void OnProgressStart(int total) override;
    //! Nothing.
    void OnProgress(int position) override;
    //! Nothing.
    void BeginUpdate() override;
    //! Nothing.
    void EndUpdate() override;
};

} // namespace nxedi
