// The X11 event loop: it handles the events read from the connection in order, and between them
// does what the loop's schedule says next (loop_schedule.h has the rules): read the connection
// (one buffer's worth) or the watched descriptors (kernel mice, one bounded batch each), flush
// the drawing, paint the labels and controls, make Xlib's error round trip, write out the log,
// or wait. One wait covers every descriptor and says what is ready.
#include "x11_driver.h"

#include "error_box.h"
#include "idle_flush.h"
#include "user32.h"

#include <xcb/xcbext.h>

#include <malloc.h>

#include <cstdlib>

namespace {

constexpr long kTrimAfter = 10'000;  // events handled

}  // namespace

X11Driver::X11Driver() = default;

X11Driver::~X11Driver() { SetRawInputReceiver(nullptr); }

void X11Driver::Initialize(TApplication& application) {
    application_ = &application;
    connection_ = std::make_unique<Connection>();
    signals_ = std::make_unique<EndingSignals>();
    // Raw input goes to the program only while its main window is the active window, and not
    // while an error box waits for the user.
    SetRawInputReceiver([this](HRAWINPUT packet) {
        ++delivered_;
        if (windows_.empty() || ShowingError() || !focus_ || !focus_->Active()) return;
        windows_.front()->Form().Perform(WM_INPUT, 0, reinterpret_cast<LPARAM>(packet));
    });
}

std::unique_ptr<FormWindow> X11Driver::CreateFormWindow(TForm& form) {
    auto window = std::make_unique<X11FormWindow>(*connection_, form);
    if (windows_.empty()) focus_ = std::make_unique<FocusTracker>(*connection_, window->Id());
    windows_.push_back(window.get());
    return window;
}

void X11Driver::Run(TApplication& application) {
    connection_->Flush(true);
    RunUntil([&] { return application.Terminated(); });
}

void X11Driver::ProcessMessages(TApplication& application) {
    auto done = [&] { return application.Terminated(); };
    auto readAll = [&] {
        for (HandleQueued(done); !done(); HandleQueued(done)) {
            xcb_generic_event_t* event = connection_->ReadEvent();
            if (!event) break;
            Handle(event);
        }
    };
    readAll();
    descriptors_.ReadEveryWatched();
    readAll();
    for (auto* window : windows_) window->PaintChanged();
    XSync(connection_->display, False);
}

void X11Driver::ShowErrorBox(const String& message) {
    if (!connection_) return;
    ErrorBox box(*connection_, message);
    handlers_.push_back(&box);
    RunUntil([&] { return box.Closed() || application_->Terminated(); });
    handlers_.pop_back();
}

void X11Driver::HandleQueued(const std::function<bool()>& done) {
    while (!done()) {
        if (signals_->TakeRequest()) {
            CloseMainWindow();
            continue;
        }
        xcb_generic_event_t* event = connection_->QueuedEvent();
        if (!event) return;
        Handle(event);
    }
}

void X11Driver::Handle(xcb_generic_event_t* event) {
    Dispatch(*event);
    ++handledSinceTrim_;
    unsent_ = true;
    // Exposure is answered with Xlib: painting, and taking the focus at the first one.
    if (EventType(*event) == XCB_EXPOSE) {
        connection_->Flush(true);
        xlibUnsynced_ = true;
    }
    std::free(event);
}

LoopSchedule::Facts X11Driver::Facts() {
    LoopSchedule::Facts facts;
    facts.unread = backlog_;
    facts.unsent = unsent_;
    for (auto* window : windows_) facts.changed = facts.changed || window->Changed();
    facts.unsynced = xlibUnsynced_;
    facts.probeOut = probe_.has_value();
    if (probe_ && !probeAnswered_) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        probeAnswered_ = xcb_poll_for_reply(connection_->xcb, *probe_, &reply, &error);
        std::free(reply);
        std::free(error);
    }
    facts.probeAnswered = probeAnswered_;
    facts.logDue = IdleFlushDue();
    return facts;
}

// One buffer's worth: the loop reads only what the wait said has come, so that a packet costs
// no read that finds nothing.
void X11Driver::ReadConnection(TimePoint now) {
    xcb_generic_event_t* event = connection_->ReadEvent();
    backlog_ = event && Unread(xcb_get_file_descriptor(connection_->xcb));
    schedule_.ReadConnection(event != nullptr, now);
    if (event) Handle(event);
}

void X11Driver::ReadWatched(TimePoint now) {
    const long delivered = delivered_;
    const bool more = descriptors_.ReadWatched([this] { ShowError(CaughtExceptionMessage()); });
    // The packets' tracks are drawn as they are delivered.
    const bool found = delivered_ != delivered;
    unsent_ = unsent_ || found;
    schedule_.ReadWatched(found, more, now);
}

void X11Driver::FlushDrawing(TimePoint now) {
    connection_->Flush(false);
    unsent_ = false;
    schedule_.Flushed(now);
}

void X11Driver::Paint(TimePoint now) {
    for (auto* window : windows_) window->PaintChanged();
    connection_->Flush(true);
    xlibUnsynced_ = true;
    unsent_ = false;
    schedule_.Painted(now);
    schedule_.Flushed(now);
}

// XCB holds the errors of Xlib's requests until Xlib's next round trip, so one is made now and
// then, that they are reported while they still mean something. A round trip reads at once
// everything the server sent before its reply, a backlog too; so it waits for a probe sent
// through XCB to come back, read a buffer at a time with the events before it.
void X11Driver::ProbeErrors(TimePoint now) {
    if (!probe_) {
        probe_ = xcb_get_input_focus(connection_->xcb).sequence;
        connection_->Flush(false);
        return;
    }
    probe_.reset();
    probeAnswered_ = false;
    XSync(connection_->display, False);
    xlibUnsynced_ = false;
    schedule_.Probed(now);
}

// An exception from a handler is shown, and the loop goes on.
void X11Driver::Dispatch(const xcb_generic_event_t& event) {
    try {
        for (auto* handler : handlers_)
            if (handler->Handle(event)) return;
        if (focus_ && focus_->Handle(event)) return;
        for (auto* window : windows_)
            if (window->Handle(event)) return;
    } catch (...) {
        ShowError(CaughtExceptionMessage());
    }
}

// The connection and the loop's other descriptors: one ppoll. A round trip that Xlib makes while
// the program is behind (it makes one now and then when painting) reads the whole backlog into
// memory; once that is handled and the loop is about to sleep, the memory goes back to the system
// rather than stay with the process for good.
void X11Driver::Wait(const LoopSchedule::Step& step) {
    const bool sleeps = !step.until || *step.until > LoopSchedule::Clock::now();
    if (sleeps && handledSinceTrim_ >= kTrimAfter) {
        malloc_trim(0);
        handledSinceTrim_ = 0;
    }
    const auto woken = descriptors_.Wait(xcb_get_file_descriptor(connection_->xcb), 0, *signals_, step.forInput, step.until);
    schedule_.Woke(woken.connection != 0, woken.watched, LoopSchedule::Clock::now());
}

void X11Driver::CloseMainWindow() {
    if (!windows_.empty()) windows_.front()->Form().Perform(WM_CLOSE, 0, 0);
    else application_->Terminate();
}
