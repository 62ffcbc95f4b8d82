// Starting KWin in a D-Bus session of its own, from a copy of its binary: /usr/bin/kwin_wayland
// carries a file capability (to raise its limits) that a container refuses to grant, and a copy
// has none.
#include "nested_kwin.h"

#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

NestedKwin::NestedKwin(const std::string& scale) {
    const std::string binary = runtime_.File("kwin_wayland");
    std::filesystem::copy_file("/usr/bin/kwin_wayland", binary);
    pid_ = fork();
    if (pid_ == 0) {
        // A process group of its own, so that the bus and KWin end with it; and an environment of
        // its own, so that nothing of the test's (such as umockdev's preload) reaches KWin.
        setpgid(0, 0);
        if (chdir(runtime_.Path().c_str()) != 0) _exit(126);
        int log = open("kwin.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        const std::string runtime = "XDG_RUNTIME_DIR=" + runtime_.Path(), home = "HOME=" + runtime_.Path();
        // KWIN_COMPOSE=Q: painted by QPainter, as KWin falls back to on an X server without the
        // OpenGL it needs, without trying OpenGL first.
        char* envp[] = {const_cast<char*>("PATH=/usr/local/bin:/usr/bin:/bin"), const_cast<char*>(runtime.c_str()),
                        const_cast<char*>(home.c_str()), const_cast<char*>("KWIN_COMPOSE=Q"), nullptr};
        execle("/usr/bin/dbus-run-session", "dbus-run-session", "--", binary.c_str(), "--x11-display", xvfb_.Display().c_str(), "--socket",
               kSocket, "--width", std::to_string(kWidth).c_str(), "--height", std::to_string(kHeight).c_str(), "--scale", scale.c_str(), "--no-lockscreen",
               "--no-global-shortcuts", "--no-kactivities", nullptr, envp);
        _exit(127);
    }
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (!WaitUntil([&] { return std::filesystem::exists(SocketPath()); }, std::chrono::seconds(60))) {
        Stop();
        throw std::runtime_error("KWin did not start: " + ReadFile(runtime_.File("kwin.log")));
    }
}

NestedKwin::~NestedKwin() { Stop(); }

void NestedKwin::Stop() {
    kill(-pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

void NestedKwin::Click(int x, int y) {
    Display* display = x_.display();
    XTestFakeMotionEvent(display, 0, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}
