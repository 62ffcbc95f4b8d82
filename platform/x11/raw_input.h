// The platform's raw input over XInput 2: the device list, the registration for mouse input,
// and one packet made from each raw event of a slave device.
#pragma once

#include "connection.h"
#include "user32.h"

#include <X11/extensions/XInput2.h>

#include <map>
#include <vector>

class X11RawInput : public RawInputSource {
public:
    explicit X11RawInput(Connection& connection);

    // Whether the server speaks XInput 2.2; without it there is no raw input.
    bool Available() const { return opcode_ != 0; }

    void ListDevices(std::vector<RAWINPUTDEVICELIST>& devices) override;
    void Register() override;

    bool IsInputEvent(const XEvent& event) const { return Available() && event.type == GenericEvent && event.xcookie.extension == opcode_; }
    // Reads one XInput event: a raw event becomes a packet delivered to user32.dll (a new device
    // is selected for raw events on the way).
    void Read(XEvent& event);

private:
    struct Axis {
        bool absolute = false;
        double min = 0, max = 0;
        double remainder = 0;  // relative: the part of the motion below a whole pixel, carried on
        LONG position = 0;     // absolute: the last position, scaled to 0..65535
    };
    struct Scroll {
        bool horizontal = false;
        double increment = 1;
        double remainder = 0;  // the part of a wheel notch not yet reported
    };
    struct Device {
        DWORD type;
        std::map<int, Axis> axes;      // valuators 0 and 1: x and y
        std::map<int, Scroll> scrolls;  // scroll valuators by number
    };

    void LoadDevices();
    void SelectRawEvents(int deviceId);
    bool MakePacket(const XIRawEvent& raw);

    Connection& connection_;
    int opcode_ = 0;
    std::map<int, Device> devices_;
    std::vector<int> order_;  // device ids in list order: pointers first
    RAWINPUT packet_{};
};
