// The Linux platform's start-up: the one place that names its concrete parts. It picks the
// driver (Wayland where the session's compositor can be reached, X11 otherwise), and makes the
// raw input sources and the built-in user32.dll that serves them.
#include "device_notes.h"
#include "display_name.h"
#include "kernel_raw_input.h"
#include "modules.h"
#include "user32.h"
#include "wayland_driver.h"
#include "wayland_raw_input.h"
#include "x11_driver.h"
#include "xinput_source.h"

#include <cstdlib>
#include <stdexcept>

namespace {

// Kernel mode: the mice are read from their event devices, so that they are told apart also
// where the display server merges them. The lines about mice that cannot be read go to the memo;
// otherwise names how the mice are read when none can.
std::unique_ptr<KernelRawInput> OpenKernelMice(const std::string& otherwise) {
    std::vector<std::string> notes;
    auto kernel = OpenKernelRawInput(notes, otherwise);
    SetDeviceNotes(std::move(notes));
    return kernel;
}

class X11Platform : public X11Driver {
public:
    // user32.dll lets go of the sources before they are destroyed.
    ~X11Platform() override { SetRawInputSources({}); }

    void Initialize(TApplication& application) override {
        X11Driver::Initialize(application);
        // Not when the X server may be another machine's.
        if (!DisplayNamesHost(XDisplayString(Display().display))) kernel_ = OpenKernelMice("X11 alone");
        else SetDeviceNotes({});
        // In kernel mode X11 gives only its virtual devices, which have no kernel node.
        xinput_ = std::make_unique<XInputSource>(Display(), kernel_ != nullptr);
        AddEventHandler(*xinput_);
        // The X source first: virtual pointers come before the kernel's mice in the device list.
        std::vector<RawInputSource*> sources;
        if (xinput_->Available()) sources.push_back(xinput_.get());
        if (kernel_) {
            sources.push_back(kernel_.get());
            Watch(kernel_->Descriptor(), [this] { return kernel_->ReadBatch(); });
        }
        SetRawInputSources(sources);
        ReplaceModule("user32.dll", &User32Module());
    }

private:
    std::unique_ptr<KernelRawInput> kernel_;
    std::unique_ptr<XInputSource> xinput_;
};

class WaylandPlatform : public WaylandDriver {
public:
    using WaylandDriver::WaylandDriver;
    ~WaylandPlatform() override { SetRawInputSources({}); }

    void Initialize(TApplication& application) override {
        WaylandDriver::Initialize(application);
        // The compositor's pointer first, as the X server's virtual pointer; then the kernel's
        // mice, or where none can be read, each seat's pointer.
        std::vector<RawInputSource*> sources = {&compositorPointer_};
        kernel_ = OpenKernelMice("the compositor's seats");
        if (kernel_) {
            sources.push_back(kernel_.get());
            Watch(kernel_->Descriptor(), [this] { return kernel_->ReadBatch(); });
        } else {
            seatInput_ = std::make_unique<SeatRawInput>(Seats());
            sources.push_back(seatInput_.get());
        }
        SetRawInputSources(sources);
        ReplaceModule("user32.dll", &User32Module());
    }

private:
    CompositorPointerSource compositorPointer_;
    std::unique_ptr<KernelRawInput> kernel_;
    std::unique_ptr<SeatRawInput> seatInput_;
};

// The session's compositor, when WAYLAND_DISPLAY names one that takes the connection.
std::unique_ptr<WaylandDisplay> ConnectWayland() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return nullptr;
    try {
        return std::make_unique<WaylandDisplay>();
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}

}  // namespace

std::unique_ptr<PlatformDriver> CreatePlatformDriver() {
    if (auto wayland = ConnectWayland()) return std::make_unique<WaylandPlatform>(std::move(wayland));
    return std::make_unique<X11Platform>();
}
