// The Linux platform's start-up: the one place that names its concrete parts. It makes the X11
// driver, the raw input sources and the built-in user32.dll that serves them.
#include "device_notes.h"
#include "display_name.h"
#include "kernel_raw_input.h"
#include "modules.h"
#include "user32.h"
#include "x11_driver.h"
#include "xinput_source.h"

namespace {

class LinuxPlatform : public X11Driver {
public:
    // user32.dll lets go of the sources before they are destroyed.
    ~LinuxPlatform() override { SetRawInputSources({}); }

    void Initialize(TApplication& application) override {
        X11Driver::Initialize(application);
        // Kernel mode: the mice are read from their event devices, so that they are told apart
        // also where the X server merges them. Not when the X server may be another machine's.
        std::vector<std::string> notes;
        if (!DisplayNamesHost(XDisplayString(Display().display))) kernel_ = OpenKernelRawInput(notes);
        SetDeviceNotes(std::move(notes));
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

}  // namespace

std::unique_ptr<PlatformDriver> CreatePlatformDriver() { return std::make_unique<LinuxPlatform>(); }
