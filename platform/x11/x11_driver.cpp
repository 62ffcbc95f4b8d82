// The X11 event loop. Events are read from the connection one buffer at a time and handled in
// order; the drawing requests go out whenever everything sent has been read (at least once a
// display frame during a backlog), and the labels and controls are painted when the queue runs
// dry, but at most once a frame, so that a stream of packets costs about sixty paints a second
// and the picture is never more than a frame behind.
// Then each watched descriptor (kernel mice) gets one batch, and the loop waits only when
// nothing is ready. While packets stream in, the sources are read once a millisecond rather than
// at every packet: a wake-up costs the same and then serves several packets.
#include "x11_driver.h"

#include "descriptor_output.h"
#include "error_box.h"
#include "idle_flush.h"
#include "user32.h"

#include <xcb/xcbext.h>

#include <malloc.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::chrono::milliseconds kFrame{16};
constexpr long kTrimAfter = 10'000;  // events handled
constexpr std::chrono::seconds kErrorDelay{1};
// Input found by two reads at most kStreamGap apart makes a stream; during a stream the loop
// waits kGather after a read before it reads the connection and the kernel mice again. The
// kernel keeps far more than a millisecond of a mouse's reports.
constexpr std::chrono::microseconds kStreamGap{2000};
constexpr std::chrono::microseconds kGather{1000};

}  // namespace

X11Driver::X11Driver() = default;

X11Driver::~X11Driver() { SetRawInputReceiver(nullptr); }

void X11Driver::Initialize() {
    connection_ = std::make_unique<Connection>();
    signals_ = std::make_unique<EndingSignals>();
    // Raw input goes to the program only while its main window is the active window, and not
    // while an error box waits for the user.
    SetRawInputReceiver([this](HRAWINPUT packet) {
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
    while (HandleX(done, true)) {}
    ReadWatched();
    while (HandleX(done, true)) {}
    for (auto* window : windows_) window->PaintChanged();
    XSync(connection_->display, False);
}

void X11Driver::ShowErrorBox(const String& message) {
    if (!connection_) return;
    ErrorBox box(*connection_, message);
    handlers_.push_back(&box);
    RunUntil([&] { return box.Closed() || Application->Terminated(); });
    handlers_.pop_back();
}

void X11Driver::RunUntil(const std::function<bool()>& done) {
    bool readX = true;
    while (!done()) {
        const bool found = HandleX(done, readX);
        if (done()) break;
        const bool watchedRead = ReadWatched();
        NoteTraffic(found || watchedRead);
        IdleFlush(std::chrono::steady_clock::now());
        readX = watchedRead || signals_->Pending() || Wait();
    }
}

void X11Driver::NoteTraffic(bool found) {
    const auto now = std::chrono::steady_clock::now();
    streaming_ = found && lastFound_ && now - *lastFound_ <= kStreamGap;
    if (found) lastFound_ = now;
}

// Handles the events already read and, when read says so, reads the connection once (one
// buffer's worth) for more: the loop reads only what the wait said has come, so that a packet
// costs no read that finds nothing. The drawing requests go out whenever the queue runs dry with
// nothing left unread, and the labels and controls are painted then when a paint is due. True
// when the read found events.
bool X11Driver::HandleX(const std::function<bool()>& done, bool read) {
    bool found = false;
    while (!done()) {
        if (signals_->TakeRequest()) {
            CloseMainWindow();
            continue;
        }
        xcb_generic_event_t* event = connection_->QueuedEvent();
        if (!event && read) {
            event = connection_->ReadEvent();
            read = false;
            found = event != nullptr;
        }
        if (!event) {
            // The tracks show before anything is painted. While a backlog is read their drawing
            // goes out once a frame, in fewer and fuller writes: each write wakes the server.
            backlog_ = connection_->Unread();
            const auto now = std::chrono::steady_clock::now();
            if (!backlog_ || now >= lastFlush_ + kFrame) {
                connection_->Flush(false);
                lastFlush_ = now;
            }
            if (PaintWhenDue()) continue;  // a round trip while painting may have queued events
            if (SyncXlibWhenDue()) continue;
            break;
        }
        Dispatch(*event);
        ++handledSinceTrim_;
        // Exposure is answered with Xlib: painting, and taking the focus at the first one.
        if (EventType(*event) == XCB_EXPOSE) {
            connection_->Flush(true);
            xlibUnsynced_ = true;
        }
        std::free(event);
    }
    if (done()) connection_->Flush(false);
    return found;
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

bool X11Driver::PaintWhenDue() {
    bool changed = false;
    for (auto* window : windows_) changed = changed || window->Changed();
    if (!changed) return false;
    auto now = std::chrono::steady_clock::now();
    if (now < lastPaint_ + kFrame) {
        paintDue_ = lastPaint_ + kFrame;
        return false;
    }
    for (auto* window : windows_) window->PaintChanged();
    connection_->Flush(true);
    xlibUnsynced_ = true;
    lastPaint_ = now;
    paintDue_.reset();
    return true;
}

// XCB holds the errors of Xlib's requests until Xlib's next round trip: a second after a paint at
// most, one is made, so that they are reported while they still mean something. A round trip
// reads at once everything the server sent before its reply, a backlog too; so it waits for a
// probe sent through XCB to come back, read a buffer at a time with the events before it.
bool X11Driver::SyncXlibWhenDue() {
    if (!xlibUnsynced_ || std::chrono::steady_clock::now() < lastSync_ + kErrorDelay) return false;
    if (!probe_) {
        probe_ = xcb_get_input_focus(connection_->xcb).sequence;
        connection_->Flush(false);
        return false;
    }
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(connection_->xcb, *probe_, &reply, &error)) return false;
    std::free(reply);
    std::free(error);
    probe_.reset();
    XSync(connection_->display, False);
    xlibUnsynced_ = false;
    lastSync_ = std::chrono::steady_clock::now();
    return true;
}

// Gives one batch to each watched descriptor that is readable or had more left; returns whether
// any was read.
bool X11Driver::ReadWatched() {
    if (watches_.empty()) return false;
    std::vector<pollfd> fds;
    for (auto& watched : watches_) fds.push_back({watched.fd, POLLIN, 0});
    poll(fds.data(), fds.size(), 0);
    bool any = false;
    for (std::size_t i = 0; i < fds.size(); ++i)
        if ((fds[i].revents & POLLIN) || watches_[i].more) {
            any = true;
            watches_[i].more = false;
            try {
                watches_[i].more = watches_[i].ready();
            } catch (...) {
                ShowError(CaughtExceptionMessage());
            }
        }
    return any;
}

// True when the connection is to be read: it has something, or, during a stream, the wait has
// gathered what came in kGather (or was cut short by a signal or a paint). A stream's gathering
// starts only once the connection is empty, so a backlog is read without waiting.
bool X11Driver::Wait() {
    if (streaming_ && backlog_) return true;
    // A round trip that Xlib makes while the program is behind (it makes one now and then when
    // painting) reads the whole backlog into memory; once that is handled and the loop is idle,
    // the memory goes back to the system rather than stay with the process for good.
    if (handledSinceTrim_ >= kTrimAfter) {
        malloc_trim(0);
        handledSinceTrim_ = 0;
    }
    const short input = streaming_ ? 0 : POLLIN;
    std::vector<pollfd> fds{{xcb_get_file_descriptor(connection_->xcb), input, 0},
                            {signals_->Descriptor(), POLLIN, 0}};
    for (auto& watched : watches_) fds.push_back({watched.fd, input, 0});
    // Files whose queue waits for their descriptor to take more.
    const std::size_t firstOutput = fds.size();
    std::vector<DescriptorOutput*> outputs(DescriptorOutput::Waiting().begin(), DescriptorOutput::Waiting().end());
    for (auto* output : outputs) fds.push_back({output->Descriptor(), POLLOUT, 0});
    // The wait ends when a paint or Xlib's round trip is due, and a stream's gathering is done.
    std::optional<std::chrono::steady_clock::time_point> due = paintDue_;
    auto atLatest = [&](std::chrono::steady_clock::time_point time) {
        if (!due || time < *due) due = time;
    };
    if (xlibUnsynced_ && !probe_) atLatest(lastSync_ + kErrorDelay);
    if (streaming_) atLatest(*lastFound_ + kGather);
    if (auto flushDue = IdleFlushDue()) atLatest(*flushDue);
    timespec timeout{};
    if (due) {
        auto left = std::max(std::chrono::nanoseconds::zero(), *due - std::chrono::steady_clock::now());
        timeout.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
        timeout.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
    }
    const bool ready = ppoll(fds.data(), fds.size(), due ? &timeout : nullptr, nullptr) > 0;
    for (std::size_t i = 0; i < outputs.size(); ++i)
        if (fds[firstOutput + i].revents) outputs[i]->WriteQueued();
    return streaming_ || (ready && fds[0].revents != 0);
}

void X11Driver::CloseMainWindow() {
    if (!windows_.empty()) windows_.front()->Form().Perform(WM_CLOSE, 0, 0);
    else Application->Terminate();
}
