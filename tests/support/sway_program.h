// The real program as a process on a headless sway of its own (its native Wayland window, no
// XWayland), with the test's virtual seat devices.
#pragma once

#include <gtest/gtest.h>

#include "headless_sway.h"
#include "program_process.h"
#include "virtual_seat_devices.h"
#include "wayland_window.h"
#include "win32.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The records after the first count.
std::vector<std::string> After(const std::vector<std::string>& records, std::size_t count);
// A record of buttons and a wheel as log.txt holds it, without its line end.
std::string ButtonRecord(int index, USHORT flags, short data = 0);

// Another client's window, on the compositor once made: sway gives it the focus of the seats
// and a part of the output.
class OtherWindow {
public:
    explicit OtherWindow(const HeadlessSway& sway);

private:
    WaylandDisplay display_;
    WaylandWindow window_;
};

class SwayProgram {
public:
    // The client area's corner on the output: the window alone fills it, with no border.
    static constexpr int kClientX = 0, kClientY = 0;
    // The form's background.
    static constexpr std::uint32_t kBackground = 0xD4D0C8;

    // Starts the program and returns once its window fills the output as sway shows it; fails
    // the test if it does not. (Until sway shows the window at that size, it may lay it out around
    // its smaller first picture, placed in the middle of the output, and move the seats'
    // pointers off it.)
    void Start();
    // Whether the window is in sway's tree.
    bool WindowShown() const;
    // Clicks with the seat's pointer, the program's mouse index, and returns once the log holds
    // the record of its release (what the seat does after that counts by that focus): the
    // number of records then. Clicks again while it does not: a seat's devices made a moment ago
    // may act before the program has taken them up.
    std::size_t FocusWith(const std::string& seat, int index);
    // The records of log.txt.
    std::vector<std::string> Records() const;
    // The number of records up to the record's last, 0 while log.txt does not hold it.
    std::size_t RecordsThrough(const std::string& record) const;
    // Waits until log.txt holds at least count records.
    bool WaitForRecords(std::size_t count) const;
    // Closes the window as its close button does, and returns the exit status.
    std::optional<int> Close();
    // Whether a pixel of the client area is of the colour, waiting for it.
    ::testing::AssertionResult WaitForPixel(int x, int y, std::uint32_t color) const;

    HeadlessSway sway;
    VirtualSeatDevices devices{sway.SocketPath()};
    TempDirectory directory;
    std::unique_ptr<ProgramProcess> program;
};
