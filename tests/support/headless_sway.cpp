// Starting sway headless as the user nobody, and the tools that talk to it: swaymsg and grim.
#include "headless_sway.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Runs words[0] in a child with the given environment, its standard output read into output.
// Returns the exit status, or -1 when it did not exit normally.
int RunChild(const std::vector<std::string>& words, const std::vector<std::string>& environment, std::string& output) {
    // The pipe carries the child's standard output back. The parent reads it to end of file before
    // it waits, so a child that writes more than the pipe holds is never left blocked while the
    // parent sits in waitpid.
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        // Both ends are closed once stdout is a copy of the write end, so the parent sees end of
        // file as soon as the child's stdout closes.
        close(fds[1]);
        std::vector<char*> argv, envp;
        for (const auto& word : words) argv.push_back(strdup(word.c_str()));
        argv.push_back(nullptr);
        for (auto& entry : environment) envp.push_back(strdup(entry.c_str()));
        envp.push_back(nullptr);
        // Exit status 127 marks an exec that failed, as a shell does for a command it cannot run.
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    char buffer[65536];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which Run treats like any other non-zero status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Tail(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    // Keeps only the last 2000 characters. A 5000-byte log gives bytes 3000 to 4999, where sway's
    // last errors are, without flooding the exception message.
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

}  // namespace

std::uint32_t Screenshot::Pixel(int x, int y) const {
    // Each row holds width * 3 bytes. At width 1280, pixel (2, 1) starts at byte (1280 + 2) * 3 =
    // 3846; y is widened first so the product is computed in size_t.
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    // Bytes 0x12 0x34 0x56 give 0x123456.
    return (p[0] << 16) | (p[1] << 8) | p[2];
}

HeadlessSway::HeadlessSway() {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) throw std::runtime_error("there is no user nobody to run sway as");
    // mkdtemp fills in the X's in place, so pattern holds the created directory's path, which is
    // used again by the chown below.
    char pattern[] = "/tmp/mistrel-sway.XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    runtimeDirectory_ = pattern;
    const std::string ready = runtimeDirectory_ + "/ready";
    const std::string log = runtimeDirectory_ + "/sway.log";
    // Once it runs, sway starts the configuration's exec commands with WAYLAND_DISPLAY and
    // SWAYSOCK set: the script hands both back through a FIFO.
    std::ofstream(runtimeDirectory_ + "/ready.sh") << "#!/bin/sh\necho \"$WAYLAND_DISPLAY $SWAYSOCK\" > " << ready << "\n";
    std::ofstream(runtimeDirectory_ + "/config") << "xwayland disable\n"
                                                 << "output HEADLESS-1 mode " << kOutputWidth << "x" << kOutputHeight << "\n"
                                                 << "default_border none\n"
                                                 << "exec " << runtimeDirectory_ << "/ready.sh\n";
    // sway runs as nobody and must write the FIFO and create its sockets in the directory, so both
    // are handed to that user. Any failure removes the directory before throwing.
    if (chmod((runtimeDirectory_ + "/ready.sh").c_str(), 0755) != 0 || mkfifo(ready.c_str(), 0600) != 0 ||
        chown(ready.c_str(), nobody->pw_uid, nobody->pw_gid) != 0 || chown(pattern, nobody->pw_uid, nobody->pw_gid) != 0) {
        std::filesystem::remove_all(runtimeDirectory_);
        throw std::runtime_error("cannot prepare sway's runtime directory");
    }
    // Opened without blocking before sway exists, so this open needs no writer, and the script's
    // open for writing later finds a reader already there. O_CLOEXEC keeps this descriptor out of
    // sway.
    int readyFd = open(ready.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    // Taken before fork. If the test died before the death signal was armed, the child's parent is
    // no longer this pid and the child gives up.
    const pid_t test = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        // Groups are dropped before the user changes, since the process could not change them
        // after setuid. Status 126 tells this failure apart from a failed exec (127).
        if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(126);
        // Ends with the test, also one that crashes (set after the change of user, which clears it).
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != test) _exit(126);
        const std::string runtime = "XDG_RUNTIME_DIR=" + runtimeDirectory_, home = "HOME=" + runtimeDirectory_,
                          config = runtimeDirectory_ + "/config";
        // Built from nothing: wlroots' headless backend, its software renderer, and permission to
        // start with no input devices.
        char* envp[] = {const_cast<char*>("PATH=/usr/local/bin:/usr/bin:/bin"),
                        const_cast<char*>(runtime.c_str()),
                        const_cast<char*>(home.c_str()),
                        const_cast<char*>("WLR_BACKENDS=headless"),
                        const_cast<char*>("WLR_RENDERER=pixman"),
                        const_cast<char*>("WLR_LIBINPUT_NO_DEVICES=1"),
                        nullptr};
        execle("/usr/bin/sway", "sway", "-c", config.c_str(), nullptr, envp);
        _exit(127);
    }

    // Waits for the script's line, or for sway's end, with a generous bound.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Ends on a full line, on the deadline, or once sway has exited; in that last case WNOHANG
    // also reaps it.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline && waitpid(pid_, nullptr, WNOHANG) == 0) {
        pollfd wait{readyFd, POLLIN, 0};
        // The 100 ms bound keeps the deadline and sway's exit checked even while nothing arrives.
        if (poll(&wait, 1, 100) <= 0) continue;
        char buffer[512];
        // A read can give 0 or -1 when nothing is waiting; only positive counts are kept.
        ssize_t n = read(readyFd, buffer, sizeof buffer);
        if (n > 0) line.append(buffer, n);
    }
    close(readyFd);
    std::istringstream words(line);
    // The line is the display name, a space, then the socket path.
    words >> waylandDisplay_ >> swaySocket_;
    // An empty socket covers every way the wait can fail: timeout, an early exit, or a SWAYSOCK
    // with no value.
    if (swaySocket_.empty()) {
        std::string message = "sway did not start: " + Tail(log);
        // The message is taken from the log first; then sway is stopped before its directory is
        // removed.
        Kill();
        std::filesystem::remove_all(runtimeDirectory_);
        throw std::runtime_error(message);
    }
}

HeadlessSway::~HeadlessSway() {
    Kill();
    std::filesystem::remove_all(runtimeDirectory_);
}

// Setting pid_ to -1 makes a second Kill, such as the destructor's after an explicit one, do
// nothing.
void HeadlessSway::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// The environment points swaymsg, through SWAYSOCK, and grim, through WAYLAND_DISPLAY, at this
// sway.
std::string HeadlessSway::Run(const std::vector<std::string>& words) const {
    std::string output;
    int status = RunChild(words,
                          {"PATH=/usr/local/bin:/usr/bin:/bin", "XDG_RUNTIME_DIR=" + runtimeDirectory_,
                           "WAYLAND_DISPLAY=" + waylandDisplay_, "SWAYSOCK=" + swaySocket_},
                          output);
    // The child's output goes into the message, so swaymsg's own error reply shows in the failure.
    if (status != 0) throw std::runtime_error(words[0] + " failed (exit status " + std::to_string(status) + "): " + output);
    return output;
}

bool HeadlessSway::Command(const std::string& command) const {
    try {
        // sway's JSON reply is searched as text. A failing run, which Run reports by throwing,
        // counts as false.
        return Run({"swaymsg", command}).find("\"success\": true") != std::string::npos;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// Unlike Command, this throws when swaymsg fails.
std::string HeadlessSway::Query(const std::string& type) const { return Run({"swaymsg", "-t", type}); }

// A command on the focused window alone that does nothing: sway finds no window to run it on
// unless that window has the title.
bool HeadlessSway::Focused(const std::string& title) const { return Command("[con_id=__focused__ title=\"" + title + "\"] nop"); }

Screenshot HeadlessSway::TakeScreenshot(bool withPointers) const {
    // grim's PPM: "P6\n<width> <height>\n255\n" and the rows.
    const std::string ppm = withPointers ? Run({"grim", "-c", "-t", "ppm", "-"}) : Run({"grim", "-t", "ppm", "-"});
    std::istringstream header(ppm);
    std::string magic;
    int maximum = 0;
    Screenshot shot;
    header >> magic >> shot.width >> shot.height >> maximum;
    // tellg stops just after the maximum; the +1 skips the one whitespace byte before the rows.
    // The header "P6\n1280 1024\n255\n" leaves tellg at 16, so the rows start at byte 17.
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    // For 1280 x 1024 that is 3,932,160 bytes.
    const std::size_t size = static_cast<std::size_t>(shot.width) * shot.height * 3;
    // The size check keeps the assign within ppm; any bytes after the rows are ignored.
    if (magic != "P6" || maximum != 255 || ppm.size() < start + size) throw std::runtime_error("grim's picture is not a PPM picture");
    shot.rgb.assign(ppm.begin() + start, ppm.begin() + start + size);
    return shot;
}
