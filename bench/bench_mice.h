// The benchmark's mice, injected through a connection of their own: mouse 0 is Xvfb's own mouse,
// which Mistrel lists with index 1 (track 1); mice 1, 2, ... are virtual mice made here, with
// indexes 2, 3, ... (tracks 2 and 3, then none). Made before Mistrel starts, so that it lists them.
#pragma once

#include "slave_pointer.h"
#include "virtual_mice.h"
#include "x_client.h"

#include <string>
#include <vector>

class BenchMice {
public:
    BenchMice(const std::string& display, int count);

    int Count() const { return 1 + virtual_.Count(); }
    // The X device ids of the mice's slave pointers, mouse 0 first.
    std::vector<int> DeviceIds() const;
    void Move(int mouse, int dx, int dy);
    // Sends what was injected without waiting.
    void Flush() { XFlush(client_.display()); }
    // Sends what was injected and waits until the server has taken it.
    void Sync() { XSync(client_.display(), False); }

private:
    XClient client_;
    SlavePointer xvfbMouse_;
    VirtualMice virtual_;
};
