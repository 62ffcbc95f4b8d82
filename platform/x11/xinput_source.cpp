// Raw input over XInput 2. Raw events are selected on all master devices: the server sends one
// copy of each, with the slave that made it as sourceid, and covers a slave the moment it is
// added, whether or not this program has caught up with the news. A floating slave has no
// master, so it is selected by itself while it floats. A slave floated or attached again while
// the program is behind may lose what it sends until the program handles that change; and a
// device that comes and goes while the program is behind cannot be described any more when the
// program hears of it, so what it sent is dropped rather than read with guessed axes.
#include "xinput_source.h"

#include <X11/extensions/XInput2.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace {

HANDLE IdHandle(int id) { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(id)); }

// An XInput 2 fixed-point number, 32 bits whole and 32 bits fraction.
double Value(const xcb_input_fp3232_t& value) { return value.integral + value.frac / 4294967296.0; }

PointerClasses ClassesOf(const XIDeviceInfo& device) {
    PointerClasses classes;
    for (int c = 0; c < device.num_classes; ++c) {
        if (device.classes[c]->type == XIValuatorClass) {
            auto* valuator = reinterpret_cast<const XIValuatorClassInfo*>(device.classes[c]);
            if (valuator->number <= 1) classes.axes[valuator->number] = {true, valuator->mode == XIModeAbsolute, valuator->min, valuator->max};
        } else if (device.classes[c]->type == XIScrollClass) {
            auto* scroll = reinterpret_cast<const XIScrollClassInfo*>(device.classes[c]);
            classes.scrolls.push_back({scroll->number, scroll->scroll_type == XIScrollTypeHorizontal, scroll->increment ? scroll->increment : 1});
        }
    }
    return classes;
}

}  // namespace

XInputSource::XInputSource(Connection& connection, bool onlyVirtual)
    : connection_(connection), onlyVirtual_(onlyVirtual), xtestDevice_(onlyVirtual ? XInternAtom(connection.display, "XTEST Device", False) : None) {
    if (!connection_.xinputOpcode) return;
    // XInput 2 events travel as generic events: without that extension none would arrive.
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(connection_.display, "Generic Event Extension", &opcode, &event, &error)) return;
    int major = 2, minor = 2;
    available_ = XIQueryVersion(connection_.display, &major, &minor) == Success && major * 100 + minor >= 202;
}

// Asked through XCB: the device may have gone since it was listed, and Xlib takes the error
// that answers such a question for a lost connection while XCB owns the event queue.
bool XInputSource::IsVirtual(int id) {
    auto cookie =
        xcb_input_xi_get_property(connection_.xcb, static_cast<xcb_input_device_id_t>(id), 0, xtestDevice_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
    xcb_generic_error_t* error = nullptr;
    xcb_input_xi_get_property_reply_t* reply = xcb_input_xi_get_property_reply(connection_.xcb, cookie, &error);
    bool found = reply && reply->type != XCB_NONE;
    std::free(reply);
    std::free(error);
    return found;
}

void XInputSource::LoadDevices(const std::set<int>& arrived, const std::map<int, bool>& floatingThen) {
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(connection_.display, XIAllDevices, &count);
    std::map<int, Device> devices;
    masters_.clear();
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& listed = info[i];
        if (listed.use == XIMasterPointer || listed.use == XIMasterKeyboard) {
            masters_.insert(listed.deviceid);
            continue;
        }
        auto known = devices_.find(listed.deviceid);
        Device device;
        if (known != devices_.end()) device = known->second;
        else if (!registered_ && (!onlyVirtual_ || IsVirtual(listed.deviceid))) device.handle = IdHandle(listed.deviceid);
        else if (arrived.count(listed.deviceid) && (!onlyVirtual_ || IsVirtual(listed.deviceid))) device.handle = NewDeviceHandle();
        else continue;
        device.classes = ClassesOf(listed);
        auto then = floatingThen.find(listed.deviceid);
        device.floating = then != floatingThen.end() ? then->second : listed.use == XIFloatingSlave;
        bool mouse = device.classes.axes[0].present && device.classes.axes[1].present;
        device.type = mouse ? RIM_TYPEMOUSE : listed.use == XISlaveKeyboard ? RIM_TYPEKEYBOARD : RIM_TYPEHID;
        devices.emplace(listed.deviceid, std::move(device));
    }
    XIFreeDeviceInfo(info);
    devices_ = std::move(devices);
    if (registered_)
        for (auto& [id, device] : devices_) SelectFloating(id, device);
}

void XInputSource::ListDevices(std::vector<RAWINPUTDEVICELIST>& devices) {
    if (!available_) return;
    if (!registered_) LoadDevices({});
    for (auto& [id, device] : devices_) devices.push_back({device.handle, device.type});
}

void XInputSource::Register() {
    if (!available_) return;
    // Hierarchy changes first, so that a device added while the list is read is not missed.
    connection_.SelectXInput(connection_.Root(), XIAllDevices, {XI_HierarchyChanged});
    connection_.SelectXInput(connection_.Root(), XIAllMasterDevices, {XI_RawMotion, XI_RawButtonPress, XI_RawButtonRelease});
    LoadDevices({});
    registered_ = true;
    for (auto& [id, device] : devices_) SelectFloating(id, device);
}

// A floating slave's raw events are selected on it alone; once attached again they come through
// its master, and its own selection goes (it may already be gone: that error is ignored).
void XInputSource::SelectFloating(int id, Device& device) {
    if (device.floating == device.selected) return;
    device.selected = device.floating;
    connection_.SelectXInput(connection_.Root(), id, {XI_RawMotion, XI_RawButtonPress, XI_RawButtonRelease}, device.floating);
}

bool XInputSource::Handle(const xcb_generic_event_t& event) {
    if (!available_ || EventType(event) != XCB_GE_GENERIC) return false;
    auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != connection_.xinputOpcode) return false;
    switch (generic.event_type) {
    case XCB_INPUT_HIERARCHY:
        HierarchyChanged(event);
        return false;  // the focus follows the client pointer, which may have changed too
    case XCB_INPUT_RAW_MOTION:
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE:
        RawEvent(event);
        return true;
    }
    return false;
}

void XInputSource::HierarchyChanged(const xcb_generic_event_t& event) {
    auto& change = reinterpret_cast<const xcb_input_hierarchy_event_t&>(event);
    const xcb_input_hierarchy_info_t* info = xcb_input_hierarchy_infos(&change);
    std::set<int> arrived;
    // Whether each device floated when the event was sent: the raw events queued behind it were
    // made then, whatever the server has done since.
    std::map<int, bool> floating;
    for (int i = 0; i < change.num_infos; ++i) {
        floating[info[i].deviceid] = info[i].type == XCB_INPUT_DEVICE_TYPE_FLOATING_SLAVE;
        // An id seen again after a removal is a new device, whatever it had before.
        if (info[i].flags & (XCB_INPUT_HIERARCHY_MASK_SLAVE_REMOVED | XCB_INPUT_HIERARCHY_MASK_SLAVE_ADDED)) devices_.erase(info[i].deviceid);
        if (info[i].flags & XCB_INPUT_HIERARCHY_MASK_SLAVE_ADDED) arrived.insert(info[i].deviceid);
    }
    LoadDevices(arrived, floating);
}

void XInputSource::RawEvent(const xcb_generic_event_t& event) {
    auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
    auto device = devices_.find(raw.sourceid);
    if (device == devices_.end()) return;
    // One copy of each event: the master's, or a floating slave's own; never an attached
    // slave's own copy, made while its own selection was still in place.
    if (!masters_.count(raw.deviceid) && !(raw.deviceid == raw.sourceid && device->second.floating)) return;

    RawPointerEvent::Value values[64];
    int count = 0;
    const uint32_t* mask = xcb_input_raw_button_press_valuator_mask(&raw);
    const xcb_input_fp3232_t* rawValues = xcb_input_raw_button_press_axisvalues_raw(&raw);
    for (int number = 0; number < raw.valuators_len * 32 && count < 64; ++number)
        if (mask[number / 32] >> (number % 32) & 1) {
            values[count] = {number, Value(rawValues[count])};
            ++count;
        }
    RawPointerEvent decoded{raw.event_type == XCB_INPUT_RAW_MOTION         ? RawPointerEvent::Motion
                            : raw.event_type == XCB_INPUT_RAW_BUTTON_PRESS ? RawPointerEvent::Press
                                                                           : RawPointerEvent::Release,
                            raw.detail, (raw.flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED) != 0,
                            {values, static_cast<std::size_t>(count)}};
    MousePackets packets = DecodeRawEvent(device->second.classes, device->second.state, decoded);
    for (std::size_t i = 0; i < packets.count; ++i) DeliverMousePacket(device->second.handle, packets.mouse[i]);
}
