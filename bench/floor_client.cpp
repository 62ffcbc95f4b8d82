// The floor: the least a client does with the same packets. A bare XInput 2 client that selects
// raw motion and buttons of each slave pointer, formats each packet's record as Mistrel does and
// writes it to log.txt through a 4,096-byte buffer; it draws nothing. Its mouse indexes are the
// slave pointers in id order, as Mistrel lists them. It ends at SIGTERM, its buffer written.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

volatile sig_atomic_t stopRequested = 0;

// The packet log: records gather in the buffer, which goes to the file whenever it is full.
class Log {
public:
    explicit Log(const char* name) : fd_(open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644)) {}
    ~Log() {
        Flush();
        close(fd_);
    }
    bool Open() const { return fd_ >= 0; }
    void Write(const char* text, std::size_t size) {
        if (used_ + size > sizeof buffer_) Flush();
        std::memcpy(buffer_ + used_, text, size);
        used_ += size;
    }

private:
    void Flush() {
        if (used_ > 0 && write(fd_, buffer_, used_) < 0) std::perror("floor_client: log.txt");
        used_ = 0;
    }
    int fd_;
    char buffer_[4096];
    std::size_t used_ = 0;
};

std::vector<int> SlavePointers(Display* display) {
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(display, XIAllDevices, &count);
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        if (info[i].use == XISlavePointer) ids.push_back(info[i].deviceid);
    XIFreeDeviceInfo(info);
    std::sort(ids.begin(), ids.end());
    return ids;
}

void Select(Display* display, const std::vector<int>& ids) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    std::vector<XIEventMask> masks;
    for (int id : ids) masks.push_back({id, sizeof bits, bits});
    XISelectEvents(display, DefaultRootWindow(display), masks.data(), static_cast<int>(masks.size()));
}

void Record(Log& log, const std::vector<int>& ids, const XIRawEvent& raw) {
    long values[2] = {};
    const double* value = raw.raw_values;
    for (int axis = 0; axis < raw.valuators.mask_len * 8; ++axis)
        if (XIMaskIsSet(raw.valuators.mask, axis)) {
            if (axis < 2) values[axis] = static_cast<long>(*value);
            ++value;
        }
    // Buttons 1, 3 and 2 (left, right, middle): their down flag, and the up flag twice as large.
    unsigned flags = 0;
    if (raw.evtype != XI_RawMotion && raw.detail >= 1 && raw.detail <= 3) {
        static constexpr unsigned kDown[] = {0, 0x0001, 0x0010, 0x0004};
        flags = kDown[raw.detail] * (raw.evtype == XI_RawButtonPress ? 1 : 2);
    }
    int index = static_cast<int>(std::find(ids.begin(), ids.end(), raw.sourceid) - ids.begin());
    if (index == static_cast<int>(ids.size())) index = -1;
    char record[256];
    int size = std::snprintf(record, sizeof record,
                             "Mouse: num %d, usFlags=0000 ulButtons=%04x usButtonFlags=%04x usButtonData=0000 ulRawButtons=0000 "
                             "lLastX=%04x lLastY=%04x ulExtraInformation=0000\r\n",
                             index, flags, flags, static_cast<unsigned>(values[0]), static_cast<unsigned>(values[1]));
    log.Write(record, static_cast<std::size_t>(size));
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "floor_client: cannot open the display\n");
        return 1;
    }
    int opcode, event, error, major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) || XIQueryVersion(display, &major, &minor) != Success) {
        std::fprintf(stderr, "floor_client: no XInput 2.2\n");
        return 1;
    }
    Log log("log.txt");
    if (!log.Open()) {
        std::perror("floor_client: log.txt");
        return 1;
    }
    // SIGTERM is let in only while the client waits, so that it is never missed.
    sigset_t terminate, waiting;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    sigprocmask(SIG_BLOCK, &terminate, &waiting);
    struct sigaction action{};
    action.sa_handler = [](int) { stopRequested = 1; };
    sigaction(SIGTERM, &action, nullptr);

    const std::vector<int> ids = SlavePointers(display);
    Select(display, ids);
    XFlush(display);
    while (!stopRequested) {
        while (XPending(display)) {
            XEvent next;
            XNextEvent(display, &next);
            if (next.xcookie.type == GenericEvent && next.xcookie.extension == opcode && XGetEventData(display, &next.xcookie)) {
                Record(log, ids, *static_cast<XIRawEvent*>(next.xcookie.data));
                XFreeEventData(display, &next.xcookie);
            }
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        ppoll(&connection, 1, nullptr, &waiting);
    }
    XCloseDisplay(display);
    return 0;
}
