// Reads a kernel mouse node: frames up to SYN_REPORT are decoded into packets; after the kernel
// dropped events (SYN_DROPPED) the buttons are read again instead of guessed.
#include "kernel_mouse.h"

#include "evdev_button_flags.h"

#include <libevdev/libevdev.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// Opened non-blocking so that Read stops at EAGAIN. libevdev returns a negative errno, which is
// put back into errno for the caller.
std::unique_ptr<KernelMouse> KernelMouse::Open(const std::string& node, const std::string& label) {
    int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    libevdev* device = nullptr;
    if (int rc = libevdev_new_from_fd(fd, &device); rc < 0) {
        close(fd);
        errno = -rc;
        return nullptr;
    }
    return std::unique_ptr<KernelMouse>(new KernelMouse(fd, device, label));
}

KernelMouse::KernelMouse(int fd, libevdev* device, std::string label) : fd_(fd), device_(device), label_(std::move(label)) {
    capabilities_.highResolutionWheel = libevdev_has_event_code(device_, EV_REL, REL_WHEEL_HI_RES);
    capabilities_.highResolutionHorizontalWheel = libevdev_has_event_code(device_, EV_REL, REL_HWHEEL_HI_RES);
    for (unsigned axis : {ABS_X, ABS_Y})
        if (libevdev_has_event_code(device_, EV_ABS, axis)) {
            // For an absolute axis the starting position comes from the device's current value, so
            // the first frame's motion is measured from where it already stands.
            AbsoluteRange range{libevdev_get_abs_minimum(device_, axis), libevdev_get_abs_maximum(device_, axis)};
            (axis == ABS_X ? capabilities_.x : capabilities_.y) = range;
            (axis == ABS_X ? position_.x : position_.y) = ScaleAbsolute(libevdev_get_event_value(device_, EV_ABS, axis), range);
        }
    // Only codes ButtonFlag maps are kept, so held_ and Resync cover exactly the buttons a packet
    // can report.
    for (unsigned code = BTN_MOUSE; code <= BTN_TASK; ++code)
        if (ButtonFlag(code, true) && libevdev_has_event_code(device_, EV_KEY, code)) buttonCodes_.push_back(code);
    RememberButtons();
}

KernelMouse::~KernelMouse() {
    libevdev_free(device_);
    close(fd_);
}

KernelMouse::ReadResult KernelMouse::Read(int limit, const std::function<void(const RAWMOUSE&)>& deliver) {
    // Every event counts toward limit; stopping at limit without EAGAIN returns MoreWaiting, so
    // the caller reads again later.
    for (int read = 0; read < limit; ++read) {
        input_event event;
        int rc = libevdev_next_event(device_, LIBEVDEV_READ_FLAG_NORMAL, &event);
        if (rc == -EAGAIN) return ReadResult::Drained;
        if (rc == -ENODEV) return ReadResult::Gone;
        if (rc < 0) {
            // failing_ limits this to one line per run of failures; the next successful read
            // clears it.
            if (!failing_) std::printf("%s: reading failed: %s\n", label_.c_str(), std::strerror(-rc));
            failing_ = true;
            return ReadResult::Drained;
        }
        failing_ = false;
        // This status means the kernel dropped events; the returned event is not part of any
        // frame.
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            Resync(deliver);
            continue;
        }
        frame_.push_back(event);
        if (event.type != EV_SYN || event.code != SYN_REPORT) continue;
        // The frame handed over ends with its SYN_REPORT.
        MousePackets made = DecodeMouseFrame(frame_, capabilities_, position_);
        frame_.clear();
        // libevdev's state already includes this frame, so held_ now matches what the packets
        // reported, which Resync compares against.
        RememberButtons();
        for (std::size_t i = 0; i < made.count; ++i) deliver(made.mouse[i]);
    }
    return ReadResult::MoreWaiting;
}

// The kernel's buffer overflowed: the frame under way is incomplete and what followed is lost.
// libevdev reads the device's state again; the buttons that changed in the gap make one packet
// with their flags and no motion, and nothing else is made up.
void KernelMouse::Resync(const std::function<void(const RAWMOUSE&)>& deliver) {
    frame_.clear();
    input_event event;
    // Reading with the sync flag until it stops returning SYNC brings libevdev's state up to date;
    // the events themselves are not used.
    while (libevdev_next_event(device_, LIBEVDEV_READ_FLAG_SYNC, &event) == LIBEVDEV_READ_STATUS_SYNC) {}
    std::printf("%s: events were lost while Mistrel was busy; its buttons were read again\n", label_.c_str());
    RAWMOUSE changed{};
    for (std::size_t i = 0; i < buttonCodes_.size(); ++i) {
        bool down = libevdev_get_event_value(device_, EV_KEY, buttonCodes_[i]);
        // Only a change against held_ is reported: a button pressed and released inside the gap
        // yields no flag.
        if (down != held_[i]) changed.usButtonFlags |= ButtonFlag(buttonCodes_[i], down);
    }
    RememberButtons();
    // An absolute position is reset silently rather than reported as motion.
    if (capabilities_.x) position_.x = ScaleAbsolute(libevdev_get_event_value(device_, EV_ABS, ABS_X), *capabilities_.x);
    if (capabilities_.y) position_.y = ScaleAbsolute(libevdev_get_event_value(device_, EV_ABS, ABS_Y), *capabilities_.y);
    // When no button changed, nothing is delivered.
    if (changed.usButtonFlags) deliver(changed);
}

void KernelMouse::RememberButtons() {
    // On the first call, from the constructor, this sizes held_ to match buttonCodes_.
    held_.resize(buttonCodes_.size());
    for (std::size_t i = 0; i < buttonCodes_.size(); ++i) held_[i] = libevdev_get_event_value(device_, EV_KEY, buttonCodes_[i]);
}
