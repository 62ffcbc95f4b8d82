// Raw input from the kernel's event devices: the udev monitor is opened before the nodes are
// listed, so that nothing plugged in between is missed; mouse nodes are opened read-only and
// never grabbed, keyboards are never opened.
#include "kernel_raw_input.h"

#include "printable_name.h"

#include <libudev.h>

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint64_t kMonitorKey = 0;
constexpr int kReadyPerBatch = 16;
constexpr int kEventsPerMouse = 256;  // per batch: more than a mouse's kernel buffer holds
constexpr int kUeventsPerBatch = 16;

bool Property(udev_device* device, const char* name) {
    const char* value = udev_device_get_property_value(device, name);
    return value && std::strcmp(value, "1") == 0;
}

// N of an input device /dev/input/eventN, or -1 for any other device.
int EventNumber(udev_device* device) {
    const char* sysname = udev_device_get_sysname(device);
    if (!sysname || std::strncmp(sysname, "event", 5) != 0 || !udev_device_get_devnode(device) || !Property(device, "ID_INPUT"))
        return -1;
    char* end = nullptr;
    long number = std::strtol(sysname + 5, &end, 10);
    return end != sysname + 5 && *end == '\0' ? static_cast<int>(number) : -1;
}

// A receiver that is both mouse and keyboard counts as a keyboard: it is never opened.
bool IsMouseNode(udev_device* device) {
    return EventNumber(device) >= 0 && Property(device, "ID_INPUT_MOUSE") && !Property(device, "ID_INPUT_KEYBOARD");
}

// The node and the device's name, as the diagnostics name a device: printable, whatever the
// device calls itself.
std::string Label(udev_device* device) {
    std::string label = PrintableName(udev_device_get_devnode(device));
    udev_device* parent = udev_device_get_parent_with_subsystem_devtype(device, "input", nullptr);
    if (const char* name = parent ? udev_device_get_sysattr_value(parent, "name") : nullptr) label += " (" + PrintableName(name) + ")";
    return label;
}

// The input nodes udev knows now; the caller unrefs them.
std::vector<udev_device*> ScanNodes(udev* context) {
    udev_enumerate* enumerate = udev_enumerate_new(context);
    udev_enumerate_add_match_subsystem(enumerate, "input");
    udev_enumerate_add_match_sysname(enumerate, "event*");
    udev_enumerate_scan_devices(enumerate);
    std::vector<udev_device*> found;
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
        if (udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry))) found.push_back(device);
    udev_enumerate_unref(enumerate);
    return found;
}

}  // namespace

KernelRawInput::KernelRawInput() : udev_(udev_new()) {}

KernelRawInput::~KernelRawInput() {
    nodes_.clear();
    if (monitor_) udev_monitor_unref(monitor_);
    if (epoll_ >= 0) close(epoll_);
    if (udev_) udev_unref(udev_);
}

udev_device* KernelRawInput::ReceiveDevice(udev_monitor* monitor) { return udev_monitor_receive_device(monitor); }

int KernelRawInput::WatchDescriptor(int epoll, int fd, epoll_event& watch) { return epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &watch); }

bool KernelRawInput::Watch() {
    if (!udev_) return false;
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (epoll_ < 0 || !monitor_) return false;
    udev_monitor_filter_add_match_subsystem_devtype(monitor_, "input", nullptr);
    if (udev_monitor_enable_receiving(monitor_) < 0) return false;
    epoll_event watch{};
    watch.events = EPOLLIN;
    watch.data.u64 = kMonitorKey;
    return epoll_ctl(epoll_, EPOLL_CTL_ADD, udev_monitor_get_fd(monitor_), &watch) == 0;
}

void KernelRawInput::Add(udev_device* device) {
    int number = EventNumber(device);
    if (number < 0) return;
    const char* syspath = udev_device_get_syspath(device);
    if (std::any_of(nodes_.begin(), nodes_.end(), [&](const Node& node) { return node.syspath == syspath; })) return;
    Node node;
    node.number = number;
    node.syspath = syspath;
    node.label = Label(device);
    bool mouse = Property(device, "ID_INPUT_MOUSE"), keyboard = Property(device, "ID_INPUT_KEYBOARD");
    node.type = keyboard ? RIM_TYPEKEYBOARD : mouse ? RIM_TYPEMOUSE : RIM_TYPEHID;
    if (mouse && keyboard) std::printf("%s: a keyboard and mouse in one device; not read, as Mistrel never reads a keyboard\n", node.label.c_str());
    if (node.type == RIM_TYPEMOUSE && !OpenMouse(node, udev_device_get_devnode(device))) return;
    if (handlesGiven_) node.handle = NewDeviceHandle();
    auto place = std::upper_bound(nodes_.begin(), nodes_.end(), number, [](int n, const Node& other) { return n < other.number; });
    nodes_.insert(place, std::move(node));
}

bool KernelRawInput::OpenMouse(Node& node, const std::string& devnode) {
    node.mouse = KernelMouse::Open(devnode, node.label);
    if (!node.mouse) {
        int error = errno;
        std::string line = node.label + ": cannot be opened: " + std::strerror(error);
        if (error == EACCES || error == EPERM)
            line +=
                ". Give your user access to mice with Mistrel's udev rule or the input group: see \"Several mice on Wayland\" in the "
                "manual (man mistrel) or in README.md";
        SayUnread(node, line);
        return false;
    }
    node.key = nextKey_++;
    epoll_event watch{};
    watch.events = EPOLLIN;
    watch.data.u64 = node.key;
    if (WatchDescriptor(epoll_, node.mouse->Descriptor(), watch) != 0) {
        SayUnread(node, node.label + ": cannot be watched for input: " + std::strerror(errno));
        node.mouse.reset();
        return false;
    }
    unreadSaid_.erase(node.syspath);
    return true;
}

// Every listing tries an unread mouse again: what it says is printed only when it differs from
// what was said of that mouse last.
void KernelRawInput::SayUnread(const Node& node, const std::string& line) {
    auto [said, first] = unreadSaid_.try_emplace(node.syspath, line);
    if (!first && said->second == line) return;
    said->second = line;
    Say(line);
}

void KernelRawInput::Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    if (notes_) notes_->push_back(line);
}

// Handles are given at the first listing or registration, when the platform has been handed its
// sources; a device plugged in after that gets its own at once.
void KernelRawInput::GiveHandles() {
    if (handlesGiven_) return;
    for (Node& node : nodes_) node.handle = NewDeviceHandle();
    handlesGiven_ = true;
}

void KernelRawInput::ListDevices(std::vector<RAWINPUTDEVICELIST>& devices) {
    GiveHandles();
    for (const Node& node : nodes_) devices.push_back({node.handle, node.type});
}

void KernelRawInput::Register() {
    GiveHandles();
    registered_ = true;
}

bool KernelRawInput::ReadBatch() {
    epoll_event ready[kReadyPerBatch];
    int count = epoll_wait(epoll_, ready, kReadyPerBatch, 0);
    bool more = count == kReadyPerBatch;
    heldNext_.clear();
    for (int i = 0; i < count; ++i) {
        if (ready[i].data.u64 == kMonitorKey)
            more |= ReadMonitor();
        else
            ReadMouse(ready[i].data.u64, ready[i].events & (EPOLLHUP | EPOLLERR));
    }
    // The held mice that the descriptors did not show, without another look at them: libevdev
    // would poll the node for that, and the node is empty.
    for (std::uint64_t key : held_)
        if (std::none_of(ready, ready + count, [&](const epoll_event& event) { return event.data.u64 == key; })) ReadMouse(key, false);
    std::swap(held_, heldNext_);
    return more || !held_.empty();
}

void KernelRawInput::ReadMouse(std::uint64_t key, bool hungUp) {
    // A node removed earlier in this batch is no longer there.
    auto node = std::find_if(nodes_.begin(), nodes_.end(), [&](const Node& n) { return n.key == key; });
    if (node == nodes_.end()) return;
    HANDLE handle = node->handle;
    auto result = node->mouse->Read(kEventsPerMouse, [&](const RAWMOUSE& mouse) {
        if (registered_) DeliverMousePacket(handle, mouse);
    });
    // Unplugged: the read fails with ENODEV, or the node hangs up once all it held is read.
    if (result == KernelMouse::ReadResult::Gone || (result == KernelMouse::ReadResult::Drained && hungUp)) {
        const std::string syspath = node->syspath;  // Remove erases the node
        Remove(syspath);
    } else if (result == KernelMouse::ReadResult::MoreWaiting) {
        heldNext_.push_back(key);
    }
}

bool KernelRawInput::ReadMonitor() {
    for (int i = 0; i < kUeventsPerBatch; ++i) {
        udev_device* device = ReceiveDevice(monitor_);
        if (!device) {
            // Anything but an empty socket (an overflow, ENOBUFS, when many devices change at once)
            // may have lost a device's coming or going.
            if (errno != EAGAIN && errno != EWOULDBLOCK) ListAgain();
            return false;
        }
        const char* action = udev_device_get_action(device);
        if (action && std::strcmp(action, "add") == 0) Add(device);
        if (action && std::strcmp(action, "remove") == 0) Remove(udev_device_get_syspath(device));
        udev_device_unref(device);
    }
    return true;
}

void KernelRawInput::ListAgain() {
    std::vector<udev_device*> found = ScanNodes(udev_);
    auto gone = [&](const std::string& syspath) {
        return std::none_of(found.begin(), found.end(), [&](udev_device* device) { return syspath == udev_device_get_syspath(device); });
    };
    std::erase_if(nodes_, [&](const Node& node) { return gone(node.syspath); });
    std::erase_if(unreadSaid_, [&](const auto& said) { return gone(said.first); });
    for (udev_device* device : found) {
        Add(device);
        udev_device_unref(device);
    }
}

bool KernelRawInput::ReadsAMouse() const {
    return std::any_of(nodes_.begin(), nodes_.end(), [](const Node& node) { return node.mouse != nullptr; });
}

void KernelRawInput::Remove(const std::string& syspath) {
    std::erase_if(nodes_, [&](const Node& node) { return node.syspath == syspath; });
    unreadSaid_.erase(syspath);
}

std::unique_ptr<KernelRawInput> OpenKernelRawInput(std::vector<std::string>& notes, const std::string& otherwise) {
    return StartKernelRawInput(std::unique_ptr<KernelRawInput>(new KernelRawInput), notes, otherwise);
}

std::unique_ptr<KernelRawInput> StartKernelRawInput(std::unique_ptr<KernelRawInput> source, std::vector<std::string>& notes,
                                                   const std::string& otherwise) {
    if (!source->Watch()) return nullptr;
    std::vector<udev_device*> found = ScanNodes(source->udev_);

    // Without a mouse node there is nothing to say: the display server alone reads the mice, as it
    // always did.
    bool mouseNodes = std::any_of(found.begin(), found.end(), IsMouseNode);
    source->notes_ = &notes;
    for (udev_device* device : found) {
        if (mouseNodes) source->Add(device);
        udev_device_unref(device);
    }
    if (mouseNodes && !source->ReadsAMouse()) source->Say("No mouse device could be opened: Mistrel reads the mice through " + otherwise);
    source->notes_ = nullptr;
    if (!mouseNodes || !source->ReadsAMouse()) return nullptr;
    return source;
}
