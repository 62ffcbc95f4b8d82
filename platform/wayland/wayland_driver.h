// The Wayland driver: the compositor's connection, the form windows, the seats, and the one event
// loop that turns the compositor's events, raw input and signals into the forms' messages.
#pragma once

#include "canvas_painter.h"
#include "driver.h"
#include "ending_signals.h"
#include "loop_descriptors.h"
#include "scheduled_loop.h"
#include "wayland_display.h"
#include "wayland_form_window.h"
#include "wayland_seats.h"

#include <functional>
#include <memory>
#include <vector>

class WaylandErrorBox;

class WaylandDriver : public PlatformDriver, private ScheduledLoop {
public:
    // Runs on a connection made already: whether there is one decides the driver.
    explicit WaylandDriver(std::unique_ptr<WaylandDisplay> display);
    ~WaylandDriver() override;

    void Initialize(TApplication& application) override;
    std::unique_ptr<FormWindow> CreateFormWindow(TForm& form) override;
    void Run(TApplication& application) override;
    // Also waits until the compositor has handled every request sent.
    void ProcessMessages(TApplication& application) override;

protected:
    // The box's wait is the main loop's: it serves the ending signals and reads raw input, which
    // is dropped while the box is up.
    void ShowErrorBox(const String& message) override;
    WaylandSeats& Seats() { return *seats_; }
    // As LoopDescriptors::Watch, in this driver's loop.
    void Watch(int fd, std::function<bool()> ready) { descriptors_.Watch(fd, std::move(ready)); }

private:
    // A dispatch handles every event read: done can stop the loop only before it.
    void HandleQueued(const std::function<bool()>& done) override;
    LoopSchedule::Facts Facts() override;
    void ReadConnection(TimePoint now) override;
    void ReadWatched(TimePoint now) override;
    void FlushDrawing(TimePoint now) override;
    void Paint(TimePoint now) override;
    // The compositor's errors end the connection: there is nothing to probe.
    void ProbeErrors(TimePoint now) override { schedule_.Probed(now); }
    void Wait(const LoopSchedule::Step& step) override;
    void FlushAtEnd() override { FlushDrawing(LoopSchedule::Clock::now()); }
    // Calls handle, keeping what it throws to be shown after the dispatch.
    void Guarded(const std::function<void()>& handle);
    // The number of events handled; a failed connection ends the program.
    int Checked(int handled);
    // Says why the connection failed and ends the program as the close box would not: status 1.
    // The ordinary exit closes the files, so the log keeps every record.
    [[noreturn]] void EndForFailure(const std::string& why);
    bool Ours(wl_surface* surface) const;
    void CloseMainWindow();

    TApplication* application_ = nullptr;  // the one that owns this driver
    std::unique_ptr<WaylandDisplay> display_;
    std::unique_ptr<EndingSignals> signals_;
    std::unique_ptr<GlyphFonts> fonts_;
    std::unique_ptr<WaylandSeats> seats_;
    std::vector<WaylandFormWindow*> windows_;  // the first is the main window
    WaylandErrorBox* errorBox_ = nullptr;      // while one is up
    std::vector<String> errors_;               // thrown by handlers during a dispatch, to be shown
    LoopDescriptors descriptors_;
    long delivered_ = 0;     // raw input packets, to tell a batch that found some
    bool backlog_ = false;   // the compositor had sent more than the last read took
    bool unsent_ = false;    // requests made since the last flush
    bool socketFull_ = false;  // the last flush left requests the socket did not take
};
