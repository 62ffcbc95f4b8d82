// Virtual mice on a test X server: each a master pointer of its own whose XTEST slave sends
// relative motion and button events that carry that slave's device id.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>

#include <vector>

class VirtualMice {
public:
    // Adds count new master pointers and opens their XTEST slaves for injection.
    VirtualMice(Display* display, int count);
    ~VirtualMice();
    VirtualMice(const VirtualMice&) = delete;
    VirtualMice& operator=(const VirtualMice&) = delete;

    int Count() const { return static_cast<int>(mice_.size()); }
    // The X device id of mouse i's slave: the handle the program lists it under.
    int DeviceId(int i) const { return mice_[i].slaveId; }
    // The X device id of mouse i's master pointer.
    int MasterId(int i) const { return mice_[i].masterId; }
    // The X device id of the master keyboard paired with it.
    int KeyboardId(int i) const { return mice_[i].keyboardId; }
    // Removes mouse i's master, and its XTEST slave with it: the server may give their ids to the
    // next devices added.
    void Remove(int i);
    void Move(int i, int dx, int dy);
    void Button(int i, unsigned button, bool press);
    // Sends everything injected so far and waits until the server has taken it.
    void Sync();

private:
    struct Mouse {
        int masterId;
        int keyboardId;
        int slaveId;
        XDevice* device;
    };
    Display* display_;
    std::vector<Mouse> mice_;
};
