// XTest's device motion events, one per packet, on a connection of their own.
#include "xtest_stream_mice.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace {

// Owns one display connection and one XDevice per id. Move fakes a motion on the chosen device,
// Flush only sends the buffered requests, and Sync also waits until the server has handled them.
class XTestMice : public StreamMice {
public:
    XTestMice(const std::string& name, const std::vector<int>& deviceIds) : display_(XOpenDisplay(name.c_str())) {
        if (!display_) throw std::runtime_error("cannot open display " + name);
        // Devices are kept in the order of deviceIds, so Move's mouse index is the position of its
        // id in that list.
        for (int id : deviceIds) devices_.push_back(XOpenDevice(display_, static_cast<XID>(id)));
    }
    ~XTestMice() override {
        // Each device is closed while the connection that opened it is still open.
        for (XDevice* device : devices_) XCloseDevice(display_, device);
        XCloseDisplay(display_);
    }
    XTestMice(const XTestMice&) = delete;
    XTestMice& operator=(const XTestMice&) = delete;

    int Count() const override { return static_cast<int>(devices_.size()); }
    void Move(int mouse, Motion motion) override {
        int axes[2] = {motion.dx, motion.dy};
        // True makes the motion relative: axes gives dx and dy for the first two axes, starting at
        // axis 0, and CurrentTime asks for no delay.
        XTestFakeDeviceMotionEvent(display_, devices_[mouse], True, 0, axes, 2, CurrentTime);
    }
    void Flush() override { XFlush(display_); }
    void Sync() override { XSync(display_, False); }

private:
    Display* display_;
    std::vector<XDevice*> devices_;
};

}  // namespace

OpenStreamMice XTestStreamMice(const std::string& display, const std::vector<int>& deviceIds) {
    // The lambda holds copies of the name and ids, and each call opens a fresh connection with its
    // own devices.
    return [display, deviceIds] { return std::make_unique<XTestMice>(display, deviceIds); };
}
