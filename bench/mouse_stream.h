// The mice of a benchmark run, injecting from a process of their own so that they run on the
// other core: Xvfb's own mouse and two virtual mice, which the program lists with the mouse
// indexes 1, 2 and 3, so that every packet moves a track.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class MouseStream {
public:
    static constexpr int kMice = 3;

    // Starts the injecting process and returns once its virtual mice exist. The stream comes in
    // bursts of the given numbers of packets (multiples of kMice), one relative motion per
    // mouse in turn, each as fast as the server takes them. The first burst starts when the
    // window named window has the keyboard focus, each later one with Next().
    MouseStream(const std::string& display, const std::string& window, const std::vector<long>& bursts);
    // Ends the process, which removes its virtual mice.
    ~MouseStream();
    MouseStream(const MouseStream&) = delete;
    MouseStream& operator=(const MouseStream&) = delete;

    // Sends the next burst and returns once the server has taken all of it.
    void Next();

private:
    pid_t pid_ = -1;
    int next_ = -1;  // a byte a burst; the process ends when it closes
    int sent_ = -1;  // a byte when a burst has been taken
};
