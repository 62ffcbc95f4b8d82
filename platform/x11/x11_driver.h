// The X11 driver: the display, the form windows, and the one event loop that turns X events,
// raw input and signals into the forms' messages.
#pragma once

#include "connection.h"
#include "driver.h"
#include "ending_signals.h"
#include "focus_tracker.h"
#include "form_window.h"

#include <chrono>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class X11Driver : public PlatformDriver {
public:
    X11Driver();
    ~X11Driver() override;

    void Initialize() override;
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
    // Calls ready whenever fd is readable, and again without waiting while ready says that more
    // is left; ready reads one bounded batch and returns whether more is left.
    void Watch(int fd, std::function<bool()> ready) { watches_.push_back({fd, std::move(ready)}); }

private:
    struct Watched {
        int fd;
        std::function<bool()> ready;
        bool more = false;  // the last batch left something, which the descriptor may not show
    };

    // Delivers messages until done says so.
    void RunUntil(const std::function<bool()>& done);
    bool HandleX(const std::function<bool()>& done, bool read);
    bool ReadWatched();
    // Whether input keeps coming, from whether the last reads found any.
    void NoteTraffic(bool found);
    // Paints the labels and controls that changed, at most once a display frame; true when it
    // painted.
    bool PaintWhenDue();
    // Makes Xlib's round trip when it is due; true when it made it.
    bool SyncXlibWhenDue();
    void Dispatch(const xcb_generic_event_t& event);
    bool Wait();
    void CloseMainWindow();

    std::unique_ptr<Connection> connection_;
    std::unique_ptr<EndingSignals> signals_;
    std::unique_ptr<FocusTracker> focus_;
    std::vector<X11FormWindow*> windows_;  // the first is the main window
    std::vector<XEventHandler*> handlers_;
    std::vector<Watched> watches_;
    long handledSinceTrim_ = 0;
    bool xlibUnsynced_ = false;  // Xlib requests made since its last round trip
    std::chrono::steady_clock::time_point lastSync_;
    std::optional<unsigned> probe_;  // the sequence number of the request that Xlib's round trip waits for
    std::chrono::steady_clock::time_point lastPaint_;
    std::optional<std::chrono::steady_clock::time_point> paintDue_;  // a paint waits until then
    std::optional<std::chrono::steady_clock::time_point> lastFound_;  // the last read that found events
    bool streaming_ = false;
    bool backlog_ = false;  // the server had sent more than was read when the queue last ran dry
    std::chrono::steady_clock::time_point lastFlush_;
};
