// The signals that ask the program to end: each closes the main window as its close box would,
// so the log is complete. A signal wakes the event loop through a pipe.
#pragma once

class EndingSignals {
public:
    // Installs the handlers; signals that only report a failed write are ignored instead.
    EndingSignals();
    // Readable once an ending signal has come.
    int Descriptor() const;
    // True once for the signals that came since the last call.
    bool TakeRequest();
    // Whether a signal has come that TakeRequest has not yet reported.
    bool Pending() const;
};
