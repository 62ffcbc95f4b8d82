// Input devices in a umockdev testbed: each node is a sysfs entry with the udev properties that
// classify it, a PTY that carries its events, and an ioctl handler that answers libevdev's
// questions about its make and state.
#include "mock_input_devices.h"

#include <gtest/gtest.h>
#include <umockdev.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

std::vector<unsigned> Range(unsigned first, unsigned last) {
    std::vector<unsigned> codes;
    for (unsigned code = first; code <= last; ++code) codes.push_back(code);
    return codes;
}

// The codes of one event type a device of this make reports (type 0: the event types).
std::vector<unsigned> Codes(const MockMake& make, unsigned type) {
    bool mouse = make.kind == MockKind::Mouse || make.kind == MockKind::MouseAndKeyboard;
    bool keyboard = make.kind == MockKind::Keyboard || make.kind == MockKind::MouseAndKeyboard;
    bool touchpad = make.kind == MockKind::Touchpad;
    bool absolute = touchpad || (mouse && make.absolute);
    switch (type) {
    case 0: {
        std::vector<unsigned> types{EV_SYN, EV_KEY, EV_MSC};
        if (mouse) types.push_back(EV_REL);
        if (absolute) types.push_back(EV_ABS);
        return types;
    }
    case EV_KEY: {
        std::vector<unsigned> keys = keyboard ? Range(KEY_ESC, KEY_SPACE) : std::vector<unsigned>{};
        if (mouse) for (unsigned code : Range(BTN_LEFT, BTN_TASK)) keys.push_back(code);
        if (touchpad) keys.insert(keys.end(), {BTN_LEFT, BTN_TOOL_FINGER, BTN_TOUCH});
        return keys;
    }
    case EV_REL: {
        if (!mouse) return {};
        std::vector<unsigned> axes{REL_HWHEEL, REL_WHEEL};
        if (!make.absolute) axes.insert(axes.end(), {REL_X, REL_Y});
        if (make.highResolutionWheels) axes.insert(axes.end(), {REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES});
        return axes;
    }
    case EV_ABS: return absolute ? std::vector<unsigned>{ABS_X, ABS_Y} : std::vector<unsigned>{};
    case EV_MSC: return {MSC_SCAN};
    }
    return {};
}

// The udev properties that input_id gives a device of this kind.
const char* KindProperties(MockKind kind) {
    switch (kind) {
    case MockKind::Mouse: return "E: ID_INPUT_MOUSE=1\n";
    case MockKind::Keyboard: return "E: ID_INPUT_KEY=1\nE: ID_INPUT_KEYBOARD=1\n";
    case MockKind::MouseAndKeyboard: return "E: ID_INPUT_MOUSE=1\nE: ID_INPUT_KEY=1\nE: ID_INPUT_KEYBOARD=1\n";
    case MockKind::Touchpad: return "E: ID_INPUT_TOUCHPAD=1\n";
    }
    return "";
}

// The sockets in umockdev's directory through which it sends uevents to the processes that follow
// the devices: "event" and a number, or with the prefix before it once hidden.
std::vector<std::filesystem::path> Followers(const std::string& prefix) {
    std::vector<std::filesystem::path> sockets;
    for (const auto& entry : std::filesystem::directory_iterator(getenv("UMOCKDEV_DIR")))
        if (entry.is_socket() && entry.path().filename().string().starts_with(prefix + "event")) sockets.push_back(entry.path());
    return sockets;
}

// The kernel numbers input devices anew at every plug, while an event node's number is used again.
std::string InputPath() {
    static int plugged = 100;
    return "/devices/virtual/input/input" + std::to_string(++plugged);
}

// The testbed text of an input device, without its name: that is an attribute of any bytes, which
// the text cannot hold.
std::string InputText(const std::string& input) { return "P: " + input + "\nE: SUBSYSTEM=input\n"; }

// The testbed text of an input device's event node; without a node line, udev names the node
// but there is none to open.
std::string NodeText(const std::string& input, int number, MockKind kind, bool withNode) {
    std::string n = std::to_string(number);
    return "P: " + input + "/event" + n + "\n" + (withNode ? "N: input/event" + n + "\n" : "") +
           "E: SUBSYSTEM=input\nE: DEVNAME=/dev/input/event" + n + "\nE: ID_INPUT=1\n" + KindProperties(kind) +
           "A: dev=13:" + std::to_string(64 + number) + "\nL: device=../../" + input.substr(input.rfind('/') + 1) + "\n";
}

void AddText(UMockdevTestbed* testbed, const std::string& text) {
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed, text.c_str(), &error)) {
        ADD_FAILURE() << "umockdev refused the device: " << error->message;
        g_error_free(error);
    }
}

// Plugs in an input device named name and then its event node, whose "add" is what a program
// that follows the devices acts on.
void AddDevice(UMockdevTestbed* testbed, const std::string& input, int number, const std::string& name, MockKind kind, bool withNode) {
    AddText(testbed, InputText(input));
    std::string path = "/sys" + input;
    std::vector<guint8> bytes(name.begin(), name.end());
    umockdev_testbed_set_attribute_binary(testbed, path.c_str(), "name", bytes.data(), static_cast<int>(bytes.size()));
    AddText(testbed, NodeText(input, number, kind, withNode));
}

}  // namespace

MockInputDevice::MockInputDevice(UMockdevTestbed* testbed, int number, MockMake make)
    : testbed_(testbed), make_(std::move(make)), node_("/dev/input/event" + std::to_string(number)), input_(InputPath()) {
    // The ioctls are answered before the device is announced, so that a program that opens the
    // node at once finds an event device, as it would on the kernel's.
    handler_ = umockdev_ioctl_base_new();
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&MockInputDevice::HandleIoctl), this);
    g_signal_connect(handler_, "client-connected", G_CALLBACK(&MockInputDevice::Opened), this);
    g_signal_connect(handler_, "handle-read", G_CALLBACK(&MockInputDevice::HandleRead), this);
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed_, node_.c_str(), handler_, &error)) {
        ADD_FAILURE() << "umockdev cannot answer the ioctls of " << node_ << ": " << error->message;
        g_error_free(error);
    }
    AddDevice(testbed_, input_, number, make_.name, make_.kind, true);
}

MockInputDevice::~MockInputDevice() {
    if (peek_ >= 0) close(peek_);
    g_signal_handlers_disconnect_by_data(handler_, this);
    g_object_unref(handler_);
}

void MockInputDevice::Send(const std::vector<input_event>& events) {
    ASSERT_LE(events.size(), kEventsPerSend) << "more events than reach the reader whole from one write";
    {
        std::lock_guard lock(mutex_);
        for (const auto& event : events)
            if (event.type == EV_KEY && event.code < KEY_CNT) held_[event.code] = event.value != 0;
    }
    int fd = umockdev_testbed_get_dev_fd(testbed_, node_.c_str());
    ASSERT_EQ(write(fd, events.data(), events.size() * sizeof(input_event)), ssize_t(events.size() * sizeof(input_event))) << node_;
}

void MockInputDevice::Feed(std::vector<std::vector<input_event>> pieces) {
    for (const auto& piece : pieces) ASSERT_LE(piece.size(), kEventsPerSend) << "more events than reach the reader whole from one write";
    std::lock_guard lock(feedMutex_);
    feed_ = std::move(pieces);
    fed_ = 0;
    FeedPiece();
}

bool MockInputDevice::Fed() {
    std::lock_guard lock(feedMutex_);
    return fed_ == feed_.size();
}

// Called with feedMutex_ held. A piece goes in only when the node is empty, so that what it holds
// stays under its 4,095 bytes.
void MockInputDevice::FeedPiece() {
    if (fed_ == feed_.size() || Unread()) return;
    const auto& piece = feed_[fed_++];
    int fd = umockdev_testbed_get_dev_fd(testbed_, node_.c_str());
    ssize_t size = static_cast<ssize_t>(piece.size() * sizeof(input_event));
    if (write(fd, piece.data(), size) != size) ADD_FAILURE() << "cannot write to " << node_;
}

// A read of the node, just before it is made: the next piece of the feed goes in first. Left
// unhandled, so that the read itself takes what the node holds.
int MockInputDevice::HandleRead(UMockdevIoctlBase*, void*, MockInputDevice* self) {
    std::lock_guard lock(self->feedMutex_);
    self->FeedPiece();
    return FALSE;
}

// The node is a pseudo-terminal whose other side the test writes to. Polling the node's side
// first moves whatever the kernel still holds in transit into its input buffer, so no POLLIN
// means that every byte written has been read.
bool MockInputDevice::Unread() {
    std::lock_guard lock(peekMutex_);
    if (peek_ < 0) {
        char terminal[64];
        if (ptsname_r(umockdev_testbed_get_dev_fd(testbed_, node_.c_str()), terminal, sizeof terminal) != 0) {
            ADD_FAILURE() << node_ << " is not a pseudo-terminal";
            return false;
        }
        peek_ = open(terminal, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    pollfd unread{peek_, POLLIN, 0};
    return poll(&unread, 1, 0) > 0;
}

void MockInputDevice::Hold(unsigned code, bool down) {
    std::lock_guard lock(mutex_);
    held_[code] = down;
}

void MockInputDevice::Opened(UMockdevIoctlBase*, void*, MockInputDevice* self) { ++self->opens_; }

int MockInputDevice::HandleIoctl(UMockdevIoctlBase*, void* client, MockInputDevice* self) {
    auto* caller = static_cast<UMockdevIoctlClient*>(client);
    unsigned long request = umockdev_ioctl_client_get_request(caller);
    std::size_t size = _IOC_SIZE(request);
    UMockdevIoctlData* data = nullptr;
    if ((_IOC_DIR(request) & _IOC_READ) && size) data = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(caller), 0, size, nullptr);
    long result = self->Answer(request, data ? data->data : nullptr, data ? size : 0);
    umockdev_ioctl_client_complete(caller, result < 0 ? -1 : result, result < 0 ? int(-result) : 0);
    if (data) g_object_unref(data);
    return TRUE;
}

// What the kernel's evdev answers; a negative result is an errno.
long MockInputDevice::Answer(unsigned long request, unsigned char* data, std::size_t size) {
    if (_IOC_TYPE(request) != 'E') return -ENOTTY;
    unsigned number = _IOC_NR(request);
    auto bits = [&](const std::vector<unsigned>& codes) {
        std::memset(data, 0, size);
        for (unsigned code : codes)
            if (code / 8 < size) data[code / 8] |= 1 << (code % 8);
        return long(size);
    };
    auto copy = [&](const auto& value) {
        std::memcpy(data, &value, std::min(size, sizeof value));
        return 0L;
    };
    if (number == 0x01) return copy(int{0x010001});
    if (number == 0x02) return copy(input_id{BUS_USB, 0x1234, 0x5678, 0x0111});
    if (number == 0x06) {
        std::size_t length = std::min(size - 1, make_.name.size());
        std::memcpy(data, make_.name.c_str(), length);
        data[length] = 0;
        return long(length + 1);
    }
    if (number == 0x07 || number == 0x08) return -ENOENT;  // no phys, no uniq
    if (number == 0x09 || number == 0x19 || number == 0x1a || number == 0x1b) return bits({});
    if (number == 0x18) {
        std::lock_guard lock(mutex_);
        std::vector<unsigned> held;
        for (unsigned code = 0; code < KEY_CNT; ++code)
            if (held_[code]) held.push_back(code);
        return bits(held);
    }
    if (number >= 0x20 && number < 0x20 + EV_CNT) return bits(Codes(make_, number - 0x20));
    if (number >= 0x40 && number < 0x40 + ABS_CNT) return copy(input_absinfo{0, 0, kAbsoluteMaximum, 0, 0, 0});
    if (number == 0x90) {
        grabbed_ = true;
        return 0;
    }
    if (number == 0xa0) return 0;  // the clock for time stamps
    return -EINVAL;
}

MockInputDevices::MockInputDevices() : testbed_(umockdev_testbed_new()) {
    if (!umockdev_in_mock_environment()) ADD_FAILURE() << "run this test under umockdev-wrapper";
}

MockInputDevices::~MockInputDevices() {
    devices_.clear();
    g_object_unref(testbed_);
}

MockInputDevice& MockInputDevices::Add(int number, MockMake make) {
    auto& device = devices_[number];
    device = std::make_unique<MockInputDevice>(testbed_, number, std::move(make));
    return *device;
}

void MockInputDevices::AddUnopenableMouse(int number, const std::string& name) {
    AddDevice(testbed_, InputPath(), number, name, MockKind::Mouse, false);
}

void MockInputDevices::AddForbiddenMouse(int number, const std::string& name) {
    AddDevice(testbed_, InputPath(), number, name, MockKind::Mouse, true);
    const std::string node = std::string(umockdev_testbed_get_root_dir(testbed_)) + "/dev/input/event" + std::to_string(number);
    if (chmod(node.c_str(), 0) != 0) ADD_FAILURE() << "cannot take every permission of " << node << " away";
}

void MockInputDevices::Unheard() {
    for (const auto& socket : Followers(""))
        std::filesystem::rename(socket, socket.parent_path() / ("unheard-" + socket.filename().string()));
}

void MockInputDevices::Heard() {
    for (const auto& socket : Followers("unheard-"))
        std::filesystem::rename(socket, socket.parent_path() / socket.filename().string().substr(std::strlen("unheard-")));
}

// Long enough for udev's socket filter to let it through (its magic number is wrong), too short
// for an event: the receive fails with EINVAL.
void MockInputDevices::Garble() {
    constexpr char kGarbled[16] = "not a uevent...";
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    for (const auto& follower : Followers("")) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, follower.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(sendto(fd, kGarbled, sizeof kGarbled, 0, reinterpret_cast<sockaddr*>(&address), sizeof address), ssize_t(sizeof kGarbled))
            << follower;
    }
    close(fd);
}

void MockInputDevices::Unplug(int number) {
    std::string input = "/sys" + devices_.at(number)->Input(), node = input + "/event" + std::to_string(number);
    umockdev_testbed_uevent(testbed_, node.c_str(), "remove");
    // The node first: removing only its parent would leave the node's links behind.
    umockdev_testbed_remove_device(testbed_, node.c_str());
    umockdev_testbed_remove_device(testbed_, input.c_str());
    devices_.erase(number);
}
