// Starting Mistrel on sway, focusing its window with a click, and closing it.
#include "sway_mistrel.h"

#include "mistrel_run.h"
#include "report.h"
#include "reference_record.h"
#include "seat_stream_mice.h"

#include <stdexcept>
#include <thread>

namespace {

constexpr const char* kSeat = "seat0";
constexpr std::uint32_t kBackground = 0xD4D0C8;  // the form's, which fills the output's corner
// Mistrel under valgrind on a busy machine may take a minute to show its window.
constexpr auto kShowBound = std::chrono::seconds(120);
// Mistrel writes what it recorded to log.txt within a second.
constexpr auto kLogDelay = std::chrono::seconds(1);

// sway's socket, once its output is at scale: Mistrel starts on it at that scale.
std::string AtScale(const HeadlessSway& sway, int scale) {
    if (!sway.Command(Format("output HEADLESS-1 scale %d", scale))) throw std::runtime_error(Format("sway did not set its output's scale to %d", scale));
    return sway.SocketPath();
}

std::vector<std::string> Command(std::vector<std::string> launcher, const std::string& program) {
    launcher.push_back(program);
    return launcher;
}

}  // namespace

SwayMistrel::SwayMistrel(const std::string& program, int scale, const std::vector<std::string>& launcher)
    : devices_(sway_.SocketPath()),
      mistrel_(Command(launcher, program), directory_.Path(), "", ChildProcess::Output::Files, AtScale(sway_, scale)) {
    devices_.AddTo(kSeat);
    WaitUntilShownWhole();
    Focus();
    // What the click and its moves recorded is written before a run counts the log.
    SettledRecords(LogPath(), -1);
}

OpenStreamMice SwayMistrel::StreamMouse() const { return SeatStreamMouse(sway_.SocketPath(), kSeat); }

// Waits until the window fills the output as sway shows it: until sway has its picture at that
// size, it lays the window out around its smaller first picture, in the middle of the output, and
// a click then may reach no one or move the pointer off the window.
void SwayMistrel::WaitUntilShownWhole() {
    const auto deadline = std::chrono::steady_clock::now() + kShowBound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (mistrel_.Wait(std::chrono::seconds(0))) throw std::runtime_error("Mistrel on sway ended before its window was shown");
        // The output's last pixel is the form's only once the window's picture fills the output.
        const Screenshot shot = sway_.TakeScreenshot();
        if (shot.Pixel(shot.width - 1, shot.height - 1) == kBackground) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error(Format("Mistrel's window on sway did not fill the output within %lld s", static_cast<long long>(kShowBound.count())));
}

// Clicks on the window with the seat's pointer until the log holds the click's release, as mouse
// 1: the seat's keyboard focus is on the window, and Mistrel reads the seat's pointer.
void SwayMistrel::Focus() {
    RAWMOUSE release{};
    release.usButtonFlags = RI_MOUSE_LEFT_BUTTON_UP;
    std::string record = ReferenceRecord(1, release);
    record.resize(record.size() - 2);  // the log ends it in CR CR LF
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (mistrel_.Wait(std::chrono::seconds(0))) throw std::runtime_error("Mistrel on sway ended before its window took a click");
        devices_.Click(kSeat);
        const auto written = std::chrono::steady_clock::now() + 2 * kLogDelay;
        while (std::chrono::steady_clock::now() < written) {
            if (ReadFile(LogPath()).find(record) != std::string::npos) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    throw std::runtime_error("Mistrel on sway did not record a click on its window within 60 s (does it read the kernel's mice?)");
}

std::string SwayMistrel::Finish() {
    const long records = Records(LogPath());
    if (!sway_.Command("[app_id=\"org.mistrel.Mistrel\"] kill")) return "sway did not close Mistrel's window";
    if (auto status = mistrel_.Wait(std::chrono::seconds(120)); status != 0)
        return "Mistrel on sway did not exit 0 once its window was closed; its standard error: " + ReadFile(File("stderr.txt"));
    if (long now = Records(LogPath()); now != records) return Format("log.txt on sway held %ld records after the runs, %ld at the end", records, now);
    return "";
}

long SettledRecords(const std::string& log, long expected) {
    long records = Records(log);
    auto still = std::chrono::steady_clock::now();
    while (records != expected && std::chrono::steady_clock::now() - still < 2 * kLogDelay) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (long now = Records(log); now != records) records = now, still = std::chrono::steady_clock::now();
    }
    return records;
}
