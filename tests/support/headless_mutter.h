// GNOME's compositor for a test run: mutter on its headless back end with one virtual monitor
// and no XWayland, in a D-Bus session and a runtime directory of its own, stopped at the end. Its
// seat has no devices of its own: a remote desktop session, through mutter's D-Bus interface,
// gives it a virtual keyboard and pointer, each made by the first event it sends.
#pragma once

#include "program_process.h"

#include <sys/types.h>

#include <cstdint>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

class HeadlessMutter {
public:
    static constexpr int kWidth = 1280, kHeight = 1024;

    // Starts mutter and returns once it takes Wayland clients and remote desktop input; throws
    // std::runtime_error when it cannot.
    HeadlessMutter();
    ~HeadlessMutter();
    HeadlessMutter(const HeadlessMutter&) = delete;
    HeadlessMutter& operator=(const HeadlessMutter&) = delete;

    std::string SocketPath() const { return runtime_.File(kSocket); }

    // The remote desktop session's input: a key of its keyboard (an evdev code), a relative
    // motion of its pointer (the pointer stays on the monitor), a button (an evdev code).
    void Key(std::uint32_t code, bool pressed);
    void Move(double dx, double dy);
    void Button(std::uint32_t code, bool pressed);

private:
    static constexpr const char* kSocket = "mistrel-mutter";
    void Launch();
    void Connect(const std::string& busAddress);
    // Calls a method of the remote desktop session; throws std::runtime_error when it fails.
    void CallSession(const char* method, GVariant* parameters);
    void Stop();

    TempDirectory runtime_;
    pid_t pid_ = -1;  // dbus-run-session's, the leader of a process group with the bus and mutter
    GDBusConnection* bus_ = nullptr;
    std::string session_;
};
