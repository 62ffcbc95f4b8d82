// Raw input over XInput 2: every raw motion or button event of a slave pointer becomes one
// mouse packet, laid out as the platform's RAWINPUT record.
#include "raw_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr USHORT kWheel = 0x0400;
constexpr USHORT kHorizontalWheel = 0x0800;
constexpr short kNotch = 120;

// The down and up flags of each X button that the platform reports as a button.
struct ButtonFlags {
    unsigned button;
    USHORT down, up;
};
constexpr ButtonFlags kButtons[] = {
    {1, 0x0001, 0x0002}, {3, 0x0004, 0x0008}, {2, 0x0010, 0x0020}, {8, 0x0040, 0x0080}, {9, 0x0100, 0x0200},
};

// The legacy wheel buttons: a press is one notch, the release reports nothing.
struct WheelButton {
    unsigned button;
    USHORT flag;
    short notch;
};
constexpr WheelButton kWheelButtons[] = {
    {4, kWheel, kNotch}, {5, kWheel, -kNotch}, {6, kHorizontalWheel, -kNotch}, {7, kHorizontalWheel, kNotch},
};

HANDLE DeviceHandle(int id) { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(id)); }

// Takes the whole part out of an accumulated amount, keeping the rest for later.
LONG TakeWhole(double& amount) {
    double whole = std::trunc(amount);
    amount -= whole;
    return static_cast<LONG>(whole);
}

}  // namespace

X11RawInput::X11RawInput(Connection& connection) : connection_(connection) {
    int event = 0, error = 0, opcode = 0;
    if (!XQueryExtension(connection_.display, "XInputExtension", &opcode, &event, &error)) return;
    // XInput 2 events travel as generic events: without that extension none would arrive.
    int geOpcode = 0;
    if (!XQueryExtension(connection_.display, "Generic Event Extension", &geOpcode, &event, &error)) return;
    int major = 2, minor = 2;
    if (XIQueryVersion(connection_.display, &major, &minor) != Success || major * 100 + minor < 202) return;
    opcode_ = opcode;
}

void X11RawInput::LoadDevices() {
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(connection_.display, XIAllDevices, &count);
    std::map<int, Device> devices;
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& device = info[i];
        if (device.use != XISlavePointer && device.use != XISlaveKeyboard && device.use != XIFloatingSlave) continue;
        Device& made = devices[device.deviceid];
        for (int c = 0; c < device.num_classes; ++c) {
            if (device.classes[c]->type == XIValuatorClass) {
                auto* valuator = reinterpret_cast<const XIValuatorClassInfo*>(device.classes[c]);
                if (valuator->number <= 1) made.axes[valuator->number] = {valuator->mode == XIModeAbsolute, valuator->min, valuator->max};
            } else if (device.classes[c]->type == XIScrollClass) {
                auto* scroll = reinterpret_cast<const XIScrollClassInfo*>(device.classes[c]);
                made.scrolls[scroll->number] = {scroll->scroll_type == XIScrollTypeHorizontal, scroll->increment ? scroll->increment : 1};
            }
        }
        bool mouse = made.axes.count(0) && made.axes.count(1);
        made.type = mouse ? RIM_TYPEMOUSE : device.use == XISlaveKeyboard ? RIM_TYPEKEYBOARD : RIM_TYPEHID;
        // A device already known keeps the motion it has not reported yet.
        if (auto known = devices_.find(device.deviceid); known != devices_.end()) {
            for (auto& [number, axis] : made.axes)
                if (auto before = known->second.axes.find(number); before != known->second.axes.end()) {
                    axis.remainder = before->second.remainder;
                    axis.position = before->second.position;
                }
            for (auto& [number, scroll] : made.scrolls)
                if (auto before = known->second.scrolls.find(number); before != known->second.scrolls.end())
                    scroll.remainder = before->second.remainder;
        }
    }
    XIFreeDeviceInfo(info);
    devices_ = std::move(devices);
    // Mice first, each group in id order, so that every mouse falls among the first entries.
    order_.clear();
    for (auto& [id, device] : devices_) order_.push_back(id);
    std::stable_sort(order_.begin(), order_.end(), [this](int a, int b) {
        return (devices_[a].type == RIM_TYPEMOUSE) > (devices_[b].type == RIM_TYPEMOUSE);
    });
}

void X11RawInput::ListDevices(std::vector<RAWINPUTDEVICELIST>& devices) {
    LoadDevices();
    for (int id : order_) devices.push_back({DeviceHandle(id), devices_[id].type});
}

void X11RawInput::Register() {
    // Hierarchy changes first, so that a device added while the list is read is not missed.
    unsigned char hierarchy[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(hierarchy, XI_HierarchyChanged);
    XIEventMask mask{XIAllDevices, sizeof hierarchy, hierarchy};
    XISelectEvents(connection_.display, connection_.Root(), &mask, 1);
    LoadDevices();
    for (int id : order_) SelectRawEvents(id);
}

// Selecting each slave by itself, not all devices, spares the master's copy of every event.
void X11RawInput::SelectRawEvents(int deviceId) {
    unsigned char raw[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(raw, XI_RawMotion);
    XISetMask(raw, XI_RawButtonPress);
    XISetMask(raw, XI_RawButtonRelease);
    XIEventMask mask{deviceId, sizeof raw, raw};
    XISelectEvents(connection_.display, connection_.Root(), &mask, 1);
}

void X11RawInput::Read(XEvent& event) {
    if (!XGetEventData(connection_.display, &event.xcookie)) return;
    bool made = false;
    switch (event.xcookie.evtype) {
    case XI_HierarchyChanged: {
        auto* change = static_cast<const XIHierarchyEvent*>(event.xcookie.data);
        LoadDevices();
        for (int i = 0; i < change->num_info; ++i)
            if (change->info[i].flags & XISlaveAdded) SelectRawEvents(change->info[i].deviceid);
        break;
    }
    case XI_RawMotion:
    case XI_RawButtonPress:
    case XI_RawButtonRelease:
        made = MakePacket(*static_cast<const XIRawEvent*>(event.xcookie.data));
        break;
    }
    XFreeEventData(connection_.display, &event.xcookie);
    if (made) DeliverRawInput(packet_);
}

bool X11RawInput::MakePacket(const XIRawEvent& raw) {
    // Wheel motion comes either as scroll valuators or as legacy buttons 4 to 7, which the
    // server then marks as emulated: taking both would count every notch twice.
    if (raw.flags & XIPointerEmulated) return false;
    // Raw events come only from devices that were listed before they were selected.
    auto device = devices_.find(raw.sourceid);
    if (device == devices_.end()) return false;
    packet_ = {};
    packet_.header = {RIM_TYPEMOUSE, sizeof(RAWINPUT), DeviceHandle(raw.sourceid), 0};
    RAWMOUSE& mouse = packet_.data.mouse;

    if (raw.evtype == XI_RawMotion) {
        const double* value = raw.raw_values;
        for (int number = 0; number < raw.valuators.mask_len * 8; ++number) {
            if (!XIMaskIsSet(raw.valuators.mask, number)) continue;
            double v = *value++;
            if (auto axis = device->second.axes.find(number); axis != device->second.axes.end()) {
                if (axis->second.absolute) {
                    // Absolute positions span 0 to 65535 across the axis' range.
                    double range = axis->second.max - axis->second.min;
                    axis->second.position = range > 0 ? static_cast<LONG>(std::lround((v - axis->second.min) * 65535 / range)) : 0;
                    mouse.usFlags = MOUSE_MOVE_ABSOLUTE;
                } else {
                    (number == 0 ? mouse.lLastX : mouse.lLastY) = TakeWhole(axis->second.remainder += v);
                }
            } else if (auto scroll = device->second.scrolls.find(number); scroll != device->second.scrolls.end()) {
                // A notch is 120; scrolling down or left is negative on this platform's wheel.
                double notches = v / scroll->second.increment * kNotch;
                LONG data = TakeWhole(scroll->second.remainder += scroll->second.horizontal ? notches : -notches);
                if (data) {
                    mouse.usButtonFlags |= scroll->second.horizontal ? kHorizontalWheel : kWheel;
                    mouse.usButtonData = static_cast<USHORT>(data);
                }
            }
        }
        // An absolute packet carries the whole position, also that of an axis that did not move.
        if (mouse.usFlags == MOUSE_MOVE_ABSOLUTE) {
            auto position = [&](int number) {
                auto axis = device->second.axes.find(number);
                return axis != device->second.axes.end() ? axis->second.position : 0;
            };
            mouse.lLastX = position(0);
            mouse.lLastY = position(1);
        }
        return true;
    }
    unsigned button = static_cast<unsigned>(raw.detail);
    bool press = raw.evtype == XI_RawButtonPress;
    for (const auto& flags : kButtons)
        if (flags.button == button) {
            mouse.usButtonFlags = press ? flags.down : flags.up;
            return true;
        }
    for (const auto& wheel : kWheelButtons)
        if (wheel.button == button && press) {
            mouse.usButtonFlags = wheel.flag;
            mouse.usButtonData = static_cast<USHORT>(wheel.notch);
            return true;
        }
    return false;
}
