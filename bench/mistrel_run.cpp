// Starting a run, and ending it with the checks that every packet reached the log.
#include "mistrel_run.h"

#include <sys/socket.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// The launcher is taken by value, so appending the program does not change the caller's vector.
// For example, a launcher of one command yields that command followed by program.
std::vector<std::string> Command(std::vector<std::string> launcher, const std::string& program) {
    launcher.push_back(program);
    return launcher;
}

}  // namespace

// Members are built in declaration order: Xvfb, mice, directory, process, window. The window's
// running check stops its wait early once Mistrel has ended.
MistrelRun::MistrelRun(const std::string& program, int mice, const std::vector<std::string>& launcher)
    : mice_(xvfb_.Display(), mice),
      mistrel_(Command(launcher, program), directory_.Path(), xvfb_.Display(), ChildProcess::Output::Files),
      window_(xvfb_.Display(), [this] { return !mistrel_.Wait(std::chrono::seconds(0)); }) {}

long Records(const std::string& path) {
    std::ifstream log(path, std::ios::binary);
    // Counts line feeds over the raw bytes, so a final record without one is not counted.
    return std::count(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>(), '\n');
}

pid_t MistrelRun::ServerPid() {
    // The process at the other end of a local connection is the server.
    ucred peer{};
    socklen_t size = sizeof peer;
    // SO_PEERCRED on the X connection's local socket gives the peer's credentials. It returns -1
    // when they cannot be read.
    if (getsockopt(ConnectionNumber(window_.Client().display()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return -1;
    return peer.pid;
}

std::string MistrelRun::Finish(long packets) {
    window_.Close();
    auto status = mistrel_.Wait(std::chrono::seconds(120));
    if (!status) return "Mistrel did not end within 120 s of its window being closed";
    if (*status != 0) return "Mistrel ended with exit status " + std::to_string(*status) + "; its standard error: " + ReadFile(directory_.File("stderr.txt"));
    long records = Records(LogPath());
    // The count must match exactly: both fewer and more records than packets are reported.
    if (records != packets) return "log.txt holds " + std::to_string(records) + " records of " + std::to_string(packets) + " packets sent";
    return "";
}
