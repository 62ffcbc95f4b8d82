// The Linux platform's start-up: the one place that names its concrete parts. It makes the X11
// driver, the raw input sources and the built-in user32.dll that serves them.
#include "modules.h"
#include "user32.h"
#include "x11_driver.h"
#include "xinput_source.h"

namespace {

class LinuxPlatform : public X11Driver {
public:
    ~LinuxPlatform() override { SetRawInputSources({}); }

    void Initialize() override {
        X11Driver::Initialize();
        xinput_ = std::make_unique<XInputSource>(Display(), false);
        AddEventHandler(*xinput_);
        if (xinput_->Available()) SetRawInputSources({xinput_.get()});
        ReplaceModule("user32.dll", &User32Module());
    }

private:
    std::unique_ptr<XInputSource> xinput_;
};

}  // namespace

std::unique_ptr<PlatformDriver> CreatePlatformDriver() { return std::make_unique<LinuxPlatform>(); }
