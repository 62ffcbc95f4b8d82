// Creating master pointers with XIChangeHierarchy and injecting through their XTEST slaves.
#include "virtual_mice.h"

#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>
#include <string>

namespace {

// The id of the device named name, or -1.
int FindDevice(Display* display, const std::string& name) {
    // Every device, master or slave, is searched. The last one whose name matches exactly gives
    // the id.
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(display, XIAllDevices, &count);
    int id = -1;
    for (int i = 0; i < count; ++i)
        if (name == info[i].name) id = info[i].deviceid;
    XIFreeDeviceInfo(info);
    return id;
}

}  // namespace

VirtualMice::VirtualMice(Display* display, int count) : display_(display) {
    // made counts across every VirtualMice of the process, so names stay distinct after earlier
    // mice are removed. The first master made is named "mistrel test mouse 1".
    static int made = 0;
    for (int i = 0; i < count; ++i) {
        std::string name = "mistrel test mouse " + std::to_string(++made);
        XIAddMasterInfo add{};
        add.type = XIAddMaster;
        add.name = name.data();
        // send_core makes the new master send core events as well as XI2 events. enable makes it
        // usable at once.
        add.send_core = True;
        add.enable = True;
        XIChangeHierarchy(display_, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1);
        // XSync waits until the server has created the master and its devices, so the lookups
        // below by name can find them.
        XSync(display_, False);
        // The devices are looked up by the given name plus the server's suffixes: for mouse 1,
        // "mistrel test mouse 1 pointer" and "mistrel test mouse 1 XTEST pointer".
        int master = FindDevice(display_, name + " pointer");
        int slave = FindDevice(display_, name + " XTEST pointer");
        if (master < 0 || slave < 0) throw std::runtime_error("no XTEST pointer for " + name);
        XDevice* device = XOpenDevice(display_, static_cast<XID>(slave));
        if (!device) throw std::runtime_error("cannot open " + name);
        // Only the master and the slave are checked; the keyboard's id is stored as found and may
        // be -1.
        mice_.push_back({master, FindDevice(display_, name + " keyboard"), slave, device});
    }
}

VirtualMice::~VirtualMice() {
    // Remove skips mice removed already, so a test may remove some mice itself. The final XSync
    // makes the removals reach the server before the destructor returns.
    for (int i = 0; i < Count(); ++i) Remove(i);
    XSync(display_, False);
}

void VirtualMice::Remove(int i) {
    Mouse& mouse = mice_[i];
    // A null device marks a mouse already removed, so a second Remove of the same i does nothing.
    // The entry stays in mice_, so the other mice keep their indices.
    if (!mouse.device) return;
    XCloseDevice(display_, mouse.device);
    mouse.device = nullptr;
    XIRemoveMasterInfo remove{};
    remove.type = XIRemoveMaster;
    remove.deviceid = mouse.masterId;
    // XIFloating leaves any other slaves attached to this master floating rather than moving them
    // to another master.
    remove.return_mode = XIFloating;
    XIChangeHierarchy(display_, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&remove), 1);
}

void VirtualMice::Move(int i, int dx, int dy) {
    int axes[2] = {dx, dy};
    // Relative motion of axes 0 and 1 (x, y) through the slave's XTEST device. It is only queued
    // until a flush or Sync.
    XTestFakeDeviceMotionEvent(display_, mice_[i].device, True, 0, axes, 2, CurrentTime);
}

void VirtualMice::Button(int i, unsigned button, bool press) {
    // press true presses the button and false releases it. No axis values go with the event.
    XTestFakeDeviceButtonEvent(display_, mice_[i].device, button, press, nullptr, 0, CurrentTime);
}

void VirtualMice::Sync() { XSync(display_, False); }
