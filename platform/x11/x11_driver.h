// The X11 driver: the display, the form windows, and the one event loop that turns X events,
// raw input and signals into the forms' messages.
#pragma once

#include "connection.h"
#include "driver.h"
#include "ending_signals.h"
#include "focus_tracker.h"
#include "form_window.h"
#include "loop_descriptors.h"
#include "scheduled_loop.h"

#include <functional>
#include <optional>
#include <memory>
#include <vector>

class X11Driver : public PlatformDriver, private ScheduledLoop {
public:
    X11Driver();
    ~X11Driver() override;

    void Initialize(TApplication& application) override;
    std::unique_ptr<FormWindow> CreateFormWindow(TForm& form) override;
    void Run(TApplication& application) override;
    // Also waits until the server has carried out every request sent, so that what was drawn is
    // on the screen when it returns.
    void ProcessMessages(TApplication& application) override;

protected:
    // The box's wait is the main loop's: it serves the ending signals and reads raw input, which
    // is dropped while the box is up.
    void ShowErrorBox(const String& message) override;
    Connection& Display() { return *connection_; }
    // Hands X events to handler too (before the windows), for as long as the driver lives.
    void AddEventHandler(XEventHandler& handler) { handlers_.push_back(&handler); }
    // As LoopDescriptors::Watch, in this driver's loop.
    void Watch(int fd, std::function<bool()> ready) { descriptors_.Watch(fd, std::move(ready)); }

private:
    void HandleQueued(const std::function<bool()>& done) override;
    void Handle(xcb_generic_event_t* event);
    LoopSchedule::Facts Facts() override;
    void ReadConnection(TimePoint now) override;
    void ReadWatched(TimePoint now) override;
    void FlushDrawing(TimePoint now) override;
    void Paint(TimePoint now) override;
    void ProbeErrors(TimePoint now) override;
    void Wait(const LoopSchedule::Step& step) override;
    void FlushAtEnd() override { connection_->Flush(false); }
    void Dispatch(const xcb_generic_event_t& event);
    void CloseMainWindow();

    TApplication* application_ = nullptr;  // the one that owns this driver
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<EndingSignals> signals_;
    std::unique_ptr<FocusTracker> focus_;
    std::vector<X11FormWindow*> windows_;  // the first is the main window
    std::vector<XEventHandler*> handlers_;
    LoopDescriptors descriptors_;
    long handledSinceTrim_ = 0;
    long delivered_ = 0;             // raw input packets, to tell a batch that found some
    bool backlog_ = false;           // the server had sent more than the last read took
    bool unsent_ = false;            // drawing requests made since the last flush
    bool xlibUnsynced_ = false;      // Xlib requests made since its last round trip
    std::optional<unsigned> probe_;  // the sequence number of the request that Xlib's round trip waits for
    bool probeAnswered_ = false;
};
