// The real program as a process on an Xvfb of its own, with virtual mice made before it starts
// (so that they are in its mouse table) and its window open with the focus.
#pragma once

#include "program_process.h"
#include "virtual_mice.h"
#include "x_client.h"
#include "xvfb.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RunningProgram {
public:
    // Packets SendPackets sends, and where they take the track of mouse 0.
    static constexpr int kPackets = 100;
    // Mouse 0 comes after Xvfb's two pointers: index 2, whose track starts at (150, 150).
    static constexpr int kFirstMouseIndex = 2;
    static constexpr int kStartX = 150, kTrackY = 150;

    // Calls beforeStart, if given, once the mice are made and before the program starts; throws
    // when the window does not open.
    explicit RunningProgram(int mice = 1, const std::function<void(RunningProgram&)>& beforeStart = {});
    // Fails the test if a request of the test's own met an X error meanwhile: a step that
    // the server refused would leave the test proving nothing.
    ~RunningProgram();

    Display* display() const { return client->display(); }
    // Moves mouse 0 one pixel right kPackets times and waits until the program has handled every
    // move: the marker of its track stands at kStartX + moves so far only then.
    bool SendPackets();
    // Whether the marker of a track (drawn by exclusive-or over the form's background) stands at
    // (x, y) now; waits for it when told to.
    bool MarkerAt(int x, int y);
    bool WaitForMarkerAt(int x, int y);
    // Closes the window as the user would and returns the exit status.
    std::optional<int> Close();
    // The records of log.txt.
    std::vector<std::string> Records() const;

    Xvfb xvfb;
    TempDirectory directory;
    std::unique_ptr<XClient> client;
    std::unique_ptr<VirtualMice> mice;
    std::unique_ptr<ProgramProcess> program;
    Window window = 0;

private:
    int moved_ = 0;
    const int clientErrors_ = XClient::Errors();
};

// A mouse's motion record as log.txt holds it, without its line end.
std::string MotionRecord(int index, int dx, int dy);
