// The raw input sources of a Wayland session besides the kernel's mice: the compositor's pointer,
// listed first as the X server's virtual core pointer is and never read, and the seats' pointers
// (seat mode, where no mouse node can be opened).
#pragma once

#include "user32.h"
#include "wayland_seats.h"

// One mouse that stands for the pointer the compositor makes of every mouse: listed, so that the
// mice after it keep the indexes they have on X11, and never recorded, since the mice it merges
// are recorded on their own.
class CompositorPointerSource : public RawInputSource {
public:
    void ListDevices(std::vector<RAWINPUTDEVICELIST>& devices) override { devices.push_back({handle_, RIM_TYPEMOUSE}); }
    void Register() override {}

private:
    const HANDLE handle_ = NewDeviceHandle();
};

// Each seat's pointer a mouse and each seat's keyboard a keyboard; a seat pointer's records are
// delivered once registered.
class SeatRawInput : public RawInputSource {
public:
    explicit SeatRawInput(WaylandSeats& seats) : seats_(seats) {}
    void ListDevices(std::vector<RAWINPUTDEVICELIST>& devices) override { seats_.ListDevices(devices); }
    void Register() override;

private:
    WaylandSeats& seats_;
};
