// A slave pointer the server already has, such as Xvfb's own mouse, opened by name so that its
// XTEST injection carries that device's id, as VirtualMice do for the pointers they add.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>

#include <string>

class SlavePointer {
public:
    // Opens the slave pointer called name, attached or floating; throws std::runtime_error when
    // there is none.
    SlavePointer(Display* display, const std::string& name);
    ~SlavePointer();
    SlavePointer(const SlavePointer&) = delete;
    SlavePointer& operator=(const SlavePointer&) = delete;

    int DeviceId() const { return id_; }
    void Move(int dx, int dy);
    // Floats the slave, as `xinput disable` does, and attaches it to a master pointer. The server
    // refuses to float XTEST devices, so these are for a device such as Xvfb's own mouse.
    void Float();
    void Attach(int master);

private:
    Display* display_;
    int id_ = -1;
    XDevice* device_ = nullptr;
};
