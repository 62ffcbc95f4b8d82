// The Wayland event loop: it handles the compositor's events in order, and between them does what
// the loop's schedule says next (loop_schedule.h has the rules): read the connection (one
// buffer's worth) or the watched descriptors (kernel mice, one bounded batch each), send the
// requests made, paint the labels and controls and give the compositor the windows' pictures (at
// most one a frame callback), write out the log, or wait. One wait covers every descriptor.
#include "wayland_driver.h"

#include "idle_flush.h"
#include "resources.h"
#include "user32.h"
#include "wayland_error_box.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

WaylandDriver::WaylandDriver(std::unique_ptr<WaylandDisplay> display) : display_(std::move(display)) {}

WaylandDriver::~WaylandDriver() { SetRawInputReceiver(nullptr); }

void WaylandDriver::Initialize(TApplication& application) {
    application_ = &application;
    signals_ = std::make_unique<EndingSignals>();
    fonts_ = std::make_unique<GlyphFonts>();
    seats_ = std::make_unique<WaylandSeats>(*display_, [this](wl_surface* surface) { return Ours(surface); });
    seats_->onPointerMotion = [this](wl_surface* surface, double x, double y) {
        for (auto* window : windows_)
            if (window->Window().Surface() == surface) Guarded([&] { window->PointerMoved(x, y); });
    };
    seats_->onPress = [this](wl_surface* surface) {
        if (errorBox_) errorBox_->Press(surface);
    };
    // Raw input goes to the program only while the seats record its mouse, and not while an error
    // box waits for the user.
    SetRawInputReceiver([this](HRAWINPUT packet) {
        ++delivered_;
        if (windows_.empty() || ShowingError() || !seats_->Recorded(RawInputDevice(packet))) return;
        Guarded([&] { windows_.front()->Form().Perform(WM_INPUT, 0, reinterpret_cast<LPARAM>(packet)); });
    });
}

std::unique_ptr<FormWindow> WaylandDriver::CreateFormWindow(TForm& form) {
    auto window = std::make_unique<WaylandFormWindow>(*display_, *fonts_, form);
    window->Window().onClose = [this, &form] { Guarded([&] { form.Perform(WM_CLOSE, 0, 0); }); };
    windows_.push_back(window.get());
    return window;
}

void WaylandDriver::Run(TApplication& application) {
    FlushDrawing(LoopSchedule::Clock::now());
    RunUntil([&] { return application.Terminated(); });
}

void WaylandDriver::ProcessMessages(TApplication& application) {
    auto done = [&] { return application.Terminated(); };
    HandleQueued(done);
    Checked(display_->ReadAndDispatch());
    descriptors_.ReadEveryWatched();
    HandleQueued(done);
    for (auto* window : windows_) window->Paint();
    Checked(wl_display_roundtrip(display_->display));
    HandleQueued(done);
}

void WaylandDriver::ShowErrorBox(const String& message) {
    if (!signals_) return;
    WaylandErrorBox box(*display_, windows_.empty() ? nullptr : &windows_.front()->Window(), message);
    errorBox_ = &box;
    RunUntil([&] { return box.Closed() || application_->Terminated(); });
    errorBox_ = nullptr;
}

// What a handler called from the connection's dispatch throws is shown once the dispatch is done:
// exceptions cannot pass through libwayland.
void WaylandDriver::Guarded(const std::function<void()>& handle) {
    try {
        handle();
    } catch (...) {
        errors_.push_back(CaughtExceptionMessage());
    }
}

void WaylandDriver::HandleQueued(const std::function<bool()>& done) {
    if (signals_->TakeRequest()) CloseMainWindow();
    if (!done() && Checked(display_->DispatchQueued()) > 0) unsent_ = true;
    // What was caught is said even when done: it happened.
    while (!errors_.empty()) {
        const String message = errors_.front();
        errors_.erase(errors_.begin());
        ShowError(message);
    }
}

LoopSchedule::Facts WaylandDriver::Facts() {
    LoopSchedule::Facts facts;
    facts.unread = backlog_;
    facts.unsent = unsent_ && !socketFull_;
    facts.changed = std::any_of(windows_.begin(), windows_.end(), [](const auto* window) { return window->Changed(); }) ||
                    (errorBox_ && errorBox_->Changed());
    facts.paintDue = std::any_of(windows_.begin(), windows_.end(), [](const auto* window) { return window->PaintDue(); });
    facts.logDue = IdleFlushDue();
    return facts;
}

// One buffer's worth, handled at once.
void WaylandDriver::ReadConnection(TimePoint now) {
    const bool found = Checked(display_->ReadAndDispatch()) > 0;
    backlog_ = found && Unread(display_->Descriptor());
    unsent_ = unsent_ || found;
    schedule_.ReadConnection(found, now);
}

void WaylandDriver::ReadWatched(TimePoint now) {
    const long delivered = delivered_;
    const bool more = descriptors_.ReadWatched([this] { errors_.push_back(CaughtExceptionMessage()); });
    schedule_.ReadWatched(delivered_ != delivered, more, now);
}

void WaylandDriver::FlushDrawing(TimePoint now) {
    switch (display_->Flush()) {
        case WaylandDisplay::Sent::All:
            unsent_ = socketFull_ = false;
            break;
        case WaylandDisplay::Sent::Partly:
            socketFull_ = true;
            break;
        case WaylandDisplay::Sent::Failed:
            EndForFailure(display_->Failure());
    }
    schedule_.Flushed(now);
}

void WaylandDriver::Paint(TimePoint now) {
    for (auto* window : windows_) window->Paint();
    if (errorBox_) errorBox_->Present();
    unsent_ = true;
    FlushDrawing(now);
    schedule_.Painted(now);
}

void WaylandDriver::Wait(const LoopSchedule::Step& step) {
    const auto woken = descriptors_.Wait(display_->Descriptor(), socketFull_ ? POLLOUT : 0, *signals_, step.forInput, step.until);
    if (woken.connection & POLLOUT) socketFull_ = false;
    // A connection that has broken reads as readable: the read finds the failure.
    schedule_.Woke((woken.connection & (POLLIN | POLLERR | POLLHUP)) != 0, woken.watched, LoopSchedule::Clock::now());
}

int WaylandDriver::Checked(int handled) {
    if (handled < 0) EndForFailure(display_->Failure());
    return handled;
}

void WaylandDriver::EndForFailure(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", ApplicationTitle(), why.c_str());
    std::exit(1);
}

bool WaylandDriver::Ours(wl_surface* surface) const {
    if (errorBox_ && errorBox_->Surface() == surface) return true;
    return std::any_of(windows_.begin(), windows_.end(), [surface](const auto* window) { return window->Window().Surface() == surface; });
}

void WaylandDriver::CloseMainWindow() {
    if (!windows_.empty()) Guarded([&] { windows_.front()->Form().Perform(WM_CLOSE, 0, 0); });
    else application_->Terminate();
}
