// One benchmark run of Mistrel on Wayland: a private headless sway, its output at a given scale,
// and the built program in seat mode as a process of its own in a fresh directory, its one mouse
// (track 1) a virtual pointer on seat0, given the seat's keyboard focus by a click on its window.
#pragma once

#include "child_process.h"
#include "headless_sway.h"
#include "paced_stream.h"
#include "program_process.h"
#include "virtual_seat_devices.h"

#include <string>
#include <vector>

class SwayMistrel {
public:
    // Starts sway with its output at scale, and program (after launcher, when given: a command
    // that runs it); waits until its window fills the output and clicks on it until its log holds
    // the click. Throws std::runtime_error when it does not.
    SwayMistrel(const std::string& program, int scale, const std::vector<std::string>& launcher = {});

    ChildProcess& Mistrel() { return mistrel_; }
    pid_t ServerPid() const { return sway_.Pid(); }
    std::string File(const std::string& name) const { return directory_.File(name); }
    std::string LogPath() const { return File("log.txt"); }
    // The stream's mouse: a virtual pointer of its own on the same seat.
    OpenStreamMice StreamMouse() const;

    // Closes the window through sway and waits for Mistrel to end. Returns what went wrong,
    // empty when nothing did: an exit status but 0, or records written after the window closed.
    std::string Finish();

private:
    void WaitUntilShownWhole();
    void Focus();

    HeadlessSway sway_;
    VirtualSeatDevices devices_;
    TempDirectory directory_;
    ChildProcess mistrel_;
};

// The records in the log once what Mistrel recorded is all written: as soon as they are expected
// records (any count when negative), else once the count has not moved for longer than Mistrel
// takes to write.
long SettledRecords(const std::string& log, long expected);
