#pragma once

#include "engine/sink/EventSink.h"

namespace nxedi {

//! The batch runner's sink: messages, and detail messages while debug is on, each as one line on standard
//! output. Progress is not shown, a batch run is never asked to stop, and the finished table is not shown.
class ConsoleEventSink : public EventSink {
public:
    explicit ConsoleEventSink(bool debug);
    ~ConsoleEventSink() override;

    //! The text and a line end.
    void OnMessage(const std::string &text) override;
    //! The text and a line end while IsDebug() gives true; otherwise nothing.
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
