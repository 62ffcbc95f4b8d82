// The program's main window created in the test process, on a private Xvfb, so that tests can
// drive it through its own code and read back what it shows.
#pragma once

#include "principal.h"
#include "program_process.h"
#include "x_client.h"
#include "xvfb.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class InProcessProgram {
public:
    // Made on first use: the window is shown, has the focus and has been painted.
    static InProcessProgram& Get();

    TForm1& Form() { return *Form1; }
    const std::string& Display() const { return xvfb_.Display(); }
    XClient& Client() { return *client_; }
    Window FormWindow() const { return window_; }
    const TempDirectory& Directory() const { return directory_; }

    // Handles what has arrived, paints and sends it all to the server.
    void Pump();
    // Pumps until condition holds; false when timeout passed first.
    bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    InProcessProgram();

    // The program's windows are destroyed with the application object at exit, after this one:
    // the server must outlive them, so it ends by itself when the process's connections close.
    Xvfb xvfb_;
    TempDirectory directory_;
    std::unique_ptr<XClient> client_;
    Window window_ = 0;
};

// A toolkit colour (0x00BBGGRR) as the pictures of XClient hold it (0x00RRGGBB).
inline std::uint32_t Rgb(TColor color) { return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF); }
