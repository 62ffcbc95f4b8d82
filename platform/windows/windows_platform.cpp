// The Win32 driver: registers the form window class, makes the form windows and runs the
// message loop. The one file that names the driver's concrete classes.
#include "driver.h"
#include "form_window.h"
#include "idle_flush.h"
#include "memo_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

class Win32Platform : public PlatformDriver {
public:
    void Initialize(TApplication&) override {
        // Diagnostics reach a pipe as they are written. The C runtime here buffers _IOLBF
        // streams fully, so stdout goes unbuffered; every diagnostic is one printf of a line.
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        Win32FormWindow::RegisterWindowClass(instance_);
        MemoWindow::RegisterWindowClass(instance_);
    }

    std::unique_ptr<FormWindow> CreateFormWindow(TForm& form) override { return std::make_unique<Win32FormWindow>(instance_, form); }

    // Ends with the application, or at the quit message that a form window posts when the
    // application ends while the loop waits. When the queue runs dry, output held back that is
    // due is written, and the wait ends when the next falls due.
    void Run(TApplication& application) override {
        MSG msg;
        while (!application.Terminated()) {
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) break;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            IdleFlush(now);
            DWORD timeout = INFINITE;
            if (auto due = IdleFlushDue())
                timeout = static_cast<DWORD>(std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(*due - now).count()));
            MsgWaitForMultipleObjects(0, nullptr, FALSE, timeout, QS_ALLINPUT);
        }
    }

    void ProcessMessages(TApplication& application) override {
        MSG msg;
        while (!application.Terminated() && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

protected:
    // The system's message box runs its own message loop, which serves the windows as Run does.
    void ShowErrorBox(const String& message) override { MessageBoxA(nullptr, message.c_str(), "Error", MB_OK | MB_ICONERROR); }

private:
    const HINSTANCE instance_ = GetModuleHandleA(nullptr);
};

}  // namespace

std::unique_ptr<PlatformDriver> CreatePlatformDriver() { return std::make_unique<Win32Platform>(); }
