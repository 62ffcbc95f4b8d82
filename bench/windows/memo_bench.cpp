// The Windows build's cost per packet at a live rate, at the start and after 100,000 memo lines:
// the main window made by the toolkit's Win32 driver, fed one packet record at a time as the
// packet reader handles a packet (label, log, memo line, track), with the window's painting
// between packets. Run under wine64 by the benchmark; prints its figures, exits 0 when it ran
// to the end.
#include "log_stream.h"
#include "principal.h"
#include "report.h"

#include <fcntl.h>
#include <io.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace {

constexpr double kRate = 1000;        // packets a second: one mouse at 1 kHz
constexpr long kStretch = 8000;       // packets a measured stretch: CPU times come in 10 ms steps
constexpr double kStretchLimit = 12;  // seconds a stretch may take when the rate is not reached
constexpr long kLater = 100'000;      // lines in the memo before the second stretch
constexpr double kFillLimit = 120;    // seconds allowed for adding the lines in between
constexpr double kGoal = 1.2;         // later / at the start, at most
constexpr double kReached = 0.97;     // of kRate, to count as reached

double Seconds() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency;
}

double Ticks(const FILETIME& time) { return static_cast<double>(ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart); }

// User and kernel time of the whole process.
double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return (Ticks(kernel) + Ticks(user)) * 1e-7;
}

// The packet reader's work for one relative motion of mouse 1, whose track roams the window.
class PacketFeed {
public:
    void Send() {
        int dx = static_cast<int>((1 + sent_ % 5) * (sent_ / 185 % 2 ? -1 : 1));
        int dy = static_cast<int>((1 + 3 * sent_ % 4) * (sent_ / 130 % 2 ? 1 : -1));
        char record[256];
        std::snprintf(record, sizeof record,
                      "Mouse: num 1, usFlags=0000 ulButtons=0000 usButtonFlags=0000 usButtonData=0000 ulRawButtons=0000 "
                      "lLastX=%04x lLastY=%04x ulExtraInformation=0000\r\n",
                      static_cast<unsigned>(dx), static_cast<unsigned>(dy));
        Form1->Label1->SetCaption("Hola");
        logFile.write(record);
        Form1->Memo1->Lines->Add(record);
        Form1->MoveTrack(1, dx, dy);
        ++sent_;
    }
    long Sent() const { return sent_; }

private:
    long sent_ = 0;
};

// Handles messages, painting included, until none is waiting.
void Settle() {
    MSG message;
    do Application->ProcessMessages();
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

struct Stretch {
    long packets;
    double cpuPerPacket;  // seconds
    double rate;          // packets a second reached
};

// kStretch packets at kRate, each at its own deadline from the start, or fewer if that takes
// too long; between them the loop waits for messages and handles them, as the program's message
// loop does.
Stretch Live(PacketFeed& feed) {
    Settle();
    const double cpu = ProcessCpuSeconds(), start = Seconds();
    long k = 0;
    for (; k < kStretch && Seconds() - start < kStretchLimit; ++k) {
        const double deadline = start + static_cast<double>(k) / kRate;
        for (double left; (left = deadline - Seconds()) > 0;) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::ceil(left * 1000)), QS_ALLINPUT);
            Application->ProcessMessages();
        }
        feed.Send();
        Application->ProcessMessages();
    }
    const double end = Seconds();
    Settle();
    return {k, (ProcessCpuSeconds() - cpu) / static_cast<double>(k), static_cast<double>(k) / (end - start)};
}

int Run() {
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->Show();
    PacketFeed feed;
    const Stretch first = Live(feed);

    const long filledFrom = feed.Sent();
    const double fillStart = Seconds();
    while (feed.Sent() < kLater && Seconds() - fillStart < kFillLimit) {
        feed.Send();
        if (feed.Sent() % 64 == 0) Application->ProcessMessages();
    }
    const double fillTime = Seconds() - fillStart;
    const long later = feed.Sent();
    const Stretch second = Live(feed);
    Form1->Close();

    const double ratio = second.cpuPerPacket / first.cpuPerPacket;
    std::printf("Windows build under wine64: the toolkit's main window fed one packet record at a time, %.0f a\n", kRate);
    std::printf("second (label, log, memo line, track, then the window's painting), %ld packets a stretch or %.0f s.\n", kStretch,
                kStretchLimit);
    std::printf(" CPU of the whole process per packet (GetProcessTimes, 10 ms steps), and the rate reached:\n");
    for (const auto& [when, stretch] : {std::pair{std::string("at the start"), first}, {"after " + std::to_string(later) + " lines", second}})
        PrintFigure(when, Format("%7.1f us at %4.0f packets/s", stretch.cpuPerPacket * 1e6, stretch.rate),
                    Format(">= %.0f packets/s", kReached * kRate), stretch.rate >= kReached * kRate);
    PrintFigure("after / at the start", Format("%.2f", ratio), Format("<= %.1f after %ld lines", kGoal, kLater), later >= kLater && ratio <= kGoal);
    std::printf(" Filling from %ld to %ld lines as fast as it goes: %.1f s, %.0f lines/s%s\n", filledFrom, later, fillTime,
                static_cast<double>(later - filledFrom) / fillTime, later < kLater ? Format(" (stopped at the %.0f s limit)", kFillLimit).c_str() : "");
    return 0;
}

}  // namespace

int main() {
    // Lines end in LF alone, as the benchmark's own lines do.
    _setmode(_fileno(stdout), _O_BINARY);
    try {
        return Run();
    } catch (Exception& error) {
        std::fprintf(stderr, "mistrel_windows_bench: %s\n", error.Message.c_str());
        return 1;
    }
}
