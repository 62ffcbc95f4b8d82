// A mouse-move handler for a form that throws on its first calls and notes every call: the
// handler whose exceptions the event loop must show and outlive. Its state is read from any thread.
#pragma once

#include "forms.h"
#include "x_client.h"

#include <atomic>
#include <string>
#include <vector>

class FailingMouseMove {
public:
    // Takes the form's OnMouseMove; the form gets its own handler back when this one goes.
    FailingMouseMove(TForm& form, int failures);
    ~FailingMouseMove();
    FailingMouseMove(const FailingMouseMove&) = delete;
    FailingMouseMove& operator=(const FailingMouseMove&) = delete;

    // Whether the form was told of the pointer at (x, y) of its client area at its last call.
    bool LastAt(int x, int y) const { return last_ == Pack(x, y); }
    // The message of the nth exception thrown, counted from 1.
    static std::string Message(int n) { return "mouse-move handler failure " + std::to_string(n); }

private:
    static long Pack(int x, int y) { return static_cast<long>(x) << 16 | y; }

    TForm& form_;
    TMouseMoveEvent own_;
    std::atomic<int> calls_ = 0;
    const int failures_;
    std::atomic<long> last_ = -1;
};

// The top-level windows called "Error": the toolkit's error boxes.
std::vector<Window> ErrorBoxes(XClient& client);
// Moves the client's pointer to (x, y) of window, which hears of it as pointer motion.
void MovePointer(XClient& client, Window window, int x, int y);
