// The platform's raw input from the kernel's event devices: libudev lists the input nodes and
// follows them being plugged in and out, and each mouse node is read on its own, so that mice
// are told apart also where the display server merges them (an X server, XWayland, a Wayland
// compositor's seat).
#pragma once

#include "kernel_mouse.h"
#include "user32.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct epoll_event;
struct udev;
struct udev_device;
struct udev_monitor;

class KernelRawInput : public RawInputSource {
public:
    ~KernelRawInput() override;
    KernelRawInput(const KernelRawInput&) = delete;
    KernelRawInput& operator=(const KernelRawInput&) = delete;

    // Mice in node-number order, then keyboards and other input devices, which are listed but
    // never opened.
    void ListDevices(std::vector<RAWINPUTDEVICELIST>& devices) override;
    void Register() override;

    // One descriptor for the event loop: readable while a mouse or the device monitor has
    // something to read.
    int Descriptor() const { return epoll_; }
    // Reads one bounded batch of what is ready: packets are delivered in order once registered,
    // and read (to keep the kernel's buffers from overflowing) also before. Each mouse is read at
    // most once a batch, up to a cap, so that none starves the others or the display connection;
    // a mouse whose read stopped at the cap is read again in the next batch. Returns whether
    // something was left for the next batch.
    bool ReadBatch();

protected:
    KernelRawInput();
    // The two system calls whose failures tests make through a source of their own: the udev
    // monitor's next device (null with errno set: EAGAIN when none is waiting, ENOBUFS when
    // events were lost), and watching a mouse's descriptor (0, or -1 with errno set).
    virtual udev_device* ReceiveDevice(udev_monitor* monitor);
    virtual int WatchDescriptor(int epoll, int fd, epoll_event& watch);

private:
    friend std::unique_ptr<KernelRawInput> OpenKernelRawInput(std::vector<std::string>& notes, const std::string& otherwise);
    friend std::unique_ptr<KernelRawInput> StartKernelRawInput(std::unique_ptr<KernelRawInput> source, std::vector<std::string>& notes,
                                                   const std::string& otherwise);

    struct Node {
        int number = 0;  // N of /dev/input/eventN
        std::string syspath, label;
        DWORD type = RIM_TYPEHID;
        HANDLE handle = nullptr;
        std::uint64_t key = 0;               // its entry in the epoll set, while it is read
        std::unique_ptr<KernelMouse> mouse;  // open mouse nodes only
    };

    bool Watch();
    void Add(udev_device* device);
    bool OpenMouse(Node& node, const std::string& devnode);
    // Says why a mouse cannot be read, unless that was the last thing said of it.
    void SayUnread(const Node& node, const std::string& line);
    // Prints a line about the mice that are not read; while starting, it goes into notes_ too.
    void Say(const std::string& line);
    void GiveHandles();
    bool ReadMonitor();
    // Lists the nodes again, after the monitor lost events: new ones are added, gone ones dropped.
    void ListAgain();
    // Reads one mouse; a mouse whose read stopped at the cap goes into heldNext_.
    void ReadMouse(std::uint64_t key, bool hungUp);
    void Remove(const std::string& syspath);
    bool ReadsAMouse() const;

    udev* udev_;
    udev_monitor* monitor_ = nullptr;
    std::vector<std::string>* notes_ = nullptr;  // while starting
    int epoll_ = -1;
    std::vector<Node> nodes_;  // in node-number order
    // The line last said of each mouse node that is not read, by syspath, while it is plugged in.
    std::map<std::string, std::string> unreadSaid_;
    std::uint64_t nextKey_ = 1;
    // The mice whose last read stopped at the cap: libevdev has already taken more of their
    // events from the node than was read, so the node need not show them as readable.
    std::vector<std::uint64_t> held_, heldNext_;
    bool handlesGiven_ = false;
    bool registered_ = false;
};

// Kernel mode: the source when at least one mouse node can be opened. When mouse nodes exist but
// none can, it says so on standard output and returns null; with no mouse node or no udev it
// returns null and says nothing. The lines it prints about mice it cannot read are added to notes;
// otherwise names how the mice are read then ("X11 alone", "the compositor's seats").
std::unique_ptr<KernelRawInput> OpenKernelRawInput(std::vector<std::string>& notes, const std::string& otherwise);
// The same for a source made by a test, whose system calls fail as the test says.
std::unique_ptr<KernelRawInput> StartKernelRawInput(std::unique_ptr<KernelRawInput> source, std::vector<std::string>& notes,
                                                   const std::string& otherwise);
