// Opening an existing slave pointer by name and injecting relative motion through it.
#include "slave_pointer.h"

#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

// Only a slave pointer, attached or floating, whose name matches exactly counts. When several
// match, the last one listed gives the id. id_ stays -1 when none matches, and the check after the
// loop turns that into an exception.
SlavePointer::SlavePointer(Display* display, const std::string& name) : display_(display) {
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(display_, XIAllDevices, &count);
    for (int i = 0; i < count; ++i)
        if ((info[i].use == XISlavePointer || info[i].use == XIFloatingSlave) && name == info[i].name) id_ = info[i].deviceid;
    XIFreeDeviceInfo(info);
    if (id_ < 0) throw std::runtime_error("no slave pointer named " + name);
    // XOpenDevice gives the XDevice handle that the XTEST calls in Move need. Its id is the
    // slave's, so injected events carry that device's id.
    device_ = XOpenDevice(display_, static_cast<XID>(id_));
    if (!device_) throw std::runtime_error("cannot open " + name);
}

SlavePointer::~SlavePointer() { XCloseDevice(display_, device_); }

void SlavePointer::Move(int dx, int dy) {
    int axes[2] = {dx, dy};
    // The motion is relative (True) and covers two axes from axis 0, x then y. CurrentTime asks
    // the server to deliver it at once.
    XTestFakeDeviceMotionEvent(display_, device_, True, 0, axes, 2, CurrentTime);
}

void SlavePointer::Float() {
    // The request is queued on the connection like any Xlib request and goes out with the
    // connection's next flush or sync.
    XIDetachSlaveInfo detach{XIDetachSlave, id_};
    XIChangeHierarchy(display_, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&detach), 1);
}

void SlavePointer::Attach(int master) {
    // master is a master pointer's device id, such as the one VirtualMice::MasterId gives.
    XIAttachSlaveInfo attach{XIAttachSlave, id_, master};
    XIChangeHierarchy(display_, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&attach), 1);
}
