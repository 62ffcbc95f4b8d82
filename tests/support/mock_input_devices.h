// Kernel input devices made by umockdev, for tests that run under umockdev-wrapper: libudev lists
// them, libevdev reads them, and a program the test starts sees them too.
#pragma once

#include "input_events.h"

#include <linux/input.h>

#include <atomic>
#include <bitset>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;

enum class MockKind { Mouse, Keyboard, MouseAndKeyboard, Touchpad };

// What a device is made as.
struct MockMake {
    MockKind kind = MockKind::Mouse;
    std::string name = "Mock Mouse";
    bool highResolutionWheels = false;  // also sends REL_WHEEL_HI_RES and REL_HWHEEL_HI_RES
    bool absolute = false;              // reports ABS_X and ABS_Y (0..kAbsoluteMaximum), not REL_X/REL_Y
};

// One event node: what is written to it reaches whoever reads the node; its ioctls answer as the
// kernel's evdev does for a device of its make.
class MockInputDevice {
public:
    static constexpr int kAbsoluteMaximum = 32767;

    MockInputDevice(UMockdevTestbed* testbed, int number, MockMake make);
    ~MockInputDevice();

    const std::string& Node() const { return node_; }
    const std::string& Input() const { return input_; }  // its input device's path in sysfs
    // The node is a pseudo-terminal, which hands a write of more than 1,792 bytes (with 4 KiB
    // pages) to its reader in pieces that can cut an event in two; libevdev refuses such a read,
    // which the kernel's own nodes never give. A write of at most this many events arrives
    // whole, as long as what is unread stays under the node's 4,095 bytes.
    static constexpr std::size_t kEventsPerSend = 64;

    // Writes the events to the node; a key event also changes what the device says is held.
    void Send(const std::vector<input_event>& events);
    // Writes each piece of events to the node as fast as a reader takes them, as a mouse that
    // moves without pause: the first at once, and each next one whenever the reader reads the
    // node and has left nothing unread, before that read, so that they land between the reads
    // of one batch. At most kEventsPerSend events a piece, and no key events.
    void Feed(std::vector<std::vector<input_event>> pieces);
    // Whether every piece fed has been written.
    bool Fed();
    // Whether something written to the node has not been read from it yet, by any process.
    bool Unread();
    // Changes what the device says is held without an event, as in events the kernel dropped.
    void Hold(unsigned code, bool down);
    // How often the node has been opened, and whether anyone asked to grab it.
    int Opens() const { return opens_; }
    bool Grabbed() const { return grabbed_; }

private:
    static int HandleIoctl(UMockdevIoctlBase* handler, void* client, MockInputDevice* self);
    static void Opened(UMockdevIoctlBase* handler, void* client, MockInputDevice* self);
    static int HandleRead(UMockdevIoctlBase* handler, void* client, MockInputDevice* self);
    void FeedPiece();
    long Answer(unsigned long request, unsigned char* data, std::size_t size);

    UMockdevTestbed* testbed_;
    MockMake make_;
    std::string node_, input_;
    UMockdevIoctlBase* handler_ = nullptr;
    std::mutex mutex_;  // ioctls are answered on umockdev's own thread
    std::bitset<KEY_CNT> held_;
    std::atomic<int> opens_ = 0;
    std::atomic<bool> grabbed_ = false;
    std::mutex peekMutex_;                        // the feed looks on umockdev's thread too
    int peek_ = -1;                               // the node's terminal side, opened to see what is unread, never read
    std::mutex feedMutex_;                        // reads are seen on umockdev's own thread
    std::vector<std::vector<input_event>> feed_;  // the pieces Feed writes, in order
    std::size_t fed_ = 0;                         // how many of them are written
};

class MockInputDevices {
public:
    // Fails the test when not run under umockdev-wrapper.
    MockInputDevices();
    ~MockInputDevices();

    // Plugs in /dev/input/eventN; udev's "add" reaches whoever follows the devices.
    MockInputDevice& Add(int number, MockMake make = {});
    // A mouse node that udev lists but that cannot be opened (ENOENT).
    void AddUnopenableMouse(int number, const std::string& name = "Lost Mouse");
    // A mouse node whose mode lets nobody open it (EACCES), as the nodes are to a user who is not
    // given access; root opens it all the same while it may override a file's mode.
    void AddForbiddenMouse(int number, const std::string& name = "Forbidden Mouse");
    // Unplugs /dev/input/eventN: udev's "remove", and the node is gone.
    void Unplug(int number);
    // Whoever follows the devices (through udev's monitor) hears nothing of what is plugged in or
    // out until Heard: umockdev no longer finds their sockets.
    void Unheard();
    void Heard();
    // Sends whoever follows the devices a message too short to be an event: their monitors
    // report an error, as after an overflow.
    void Garble();

private:
    UMockdevTestbed* testbed_;
    std::map<int, std::unique_ptr<MockInputDevice>> devices_;
};

