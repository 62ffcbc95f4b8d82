// One kernel mouse node, opened read-only and read with libevdev: each frame becomes the
// platform's mouse packets.
#pragma once

#include "mouse_frame.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct libevdev;

class KernelMouse {
public:
    // Opens node without grabbing it (the system pointer keeps working); null with errno set
    // when it cannot be opened or is not an event device.
    static std::unique_ptr<KernelMouse> Open(const std::string& node, const std::string& label);
    ~KernelMouse();
    KernelMouse(const KernelMouse&) = delete;
    KernelMouse& operator=(const KernelMouse&) = delete;

    int Descriptor() const { return fd_; }

    enum class ReadResult { Drained, MoreWaiting, Gone };
    // Reads at most limit events, handing every packet made to deliver, in order.
    ReadResult Read(int limit, const std::function<void(const RAWMOUSE&)>& deliver);

private:
    KernelMouse(int fd, libevdev* device, std::string label);
    void Resync(const std::function<void(const RAWMOUSE&)>& deliver);
    void RememberButtons();

    int fd_;
    libevdev* device_;
    std::string label_;  // the node and the device's name, for diagnostics
    MouseCapabilities capabilities_;
    AbsolutePosition position_;
    std::vector<input_event> frame_;  // the events of the frame not yet ended
    std::vector<unsigned> buttonCodes_;  // the buttons it has that the platform has flags for
    std::vector<bool> held_;             // for each of those, held as last reported
    bool failing_ = false;               // the last read failed: one line per run of failures
};
