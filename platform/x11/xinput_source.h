// The platform's raw input over XInput 2: the devices the server lists and one packet (or two)
// made from each raw event of a mouse.
#pragma once

#include "connection.h"
#include "user32.h"
#include "x_event_handler.h"
#include "xinput_decoding.h"

#include <map>
#include <set>

class XInputSource : public RawInputSource, public XEventHandler {
public:
    // With onlyVirtual set, only the server's virtual (XTest) devices are listed and read: the
    // others stand for kernel devices that another source reads.
    XInputSource(Connection& connection, bool onlyVirtual);

    // Whether the server speaks XInput 2.2; without it there is no raw input. A client that
    // announces 2.1 or later gets raw events at all times, not only while no other client grabs
    // the pointer (a menu, a drag, a held button), with the device that made each one as
    // sourceid, and scroll valuators whose emulated wheel buttons are flagged; below 2.1
    // sourceid is undefined. It asks for 2.2, the version its events were checked with, which
    // every server since X.Org 1.12 (2012) speaks.
    bool Available() const { return available_; }

    void ListDevices(std::vector<RAWINPUTDEVICELIST>& devices) override;
    void Register() override;
    bool Handle(const xcb_generic_event_t& event) override;

private:
    struct Device {
        HANDLE handle;
        DWORD type;
        bool floating = false;
        bool selected = false;  // raw events selected on the device itself (while it floats)
        PointerClasses classes;
        PointerState state;
    };

    // Reads the server's device list. Devices present at start-up take their X id as handle;
    // after that a device joins only through its arrival, with a handle never given before
    // (the server gives a removed device's id to the next one). Whether a device floats comes
    // from floatingThen where it says, else from the list.
    void LoadDevices(const std::set<int>& arrived, const std::map<int, bool>& floatingThen = {});
    void HierarchyChanged(const xcb_generic_event_t& event);
    void SelectFloating(int id, Device& device);
    void RawEvent(const xcb_generic_event_t& event);
    bool IsVirtual(int id);

    Connection& connection_;
    const bool onlyVirtual_;
    const Atom xtestDevice_;  // the property that marks a virtual device, where only those are read
    bool available_ = false;
    bool registered_ = false;
    std::map<int, Device> devices_;  // slaves by X id
    std::set<int> masters_;
};
