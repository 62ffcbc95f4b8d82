// A test's own Wayland client that adds input devices to the compositor's seats: virtual
// pointers (what seat mode reads) and virtual keyboards (a seat has a keyboard focus only with a
// keyboard).
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <map>
#include <string>

struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

class VirtualSeatDevices {
public:
    // Connects to the compositor at socketPath; throws std::runtime_error when it cannot.
    explicit VirtualSeatDevices(const std::string& socketPath);
    ~VirtualSeatDevices();
    VirtualSeatDevices(const VirtualSeatDevices&) = delete;
    VirtualSeatDevices& operator=(const VirtualSeatDevices&) = delete;

    // A pointer and a keyboard on the named seat (which must exist by then), made once.
    void AddTo(const std::string& seat);
    // A pointer alone: a seat without a keyboard, which has no keyboard focus.
    void AddPointerTo(const std::string& seat);
    // One frame of the seat's pointer: a relative motion, a move to a point of an area of the
    // given size that stands for the whole layout, a button, a wheel's notches.
    void Move(const std::string& seat, double dx, double dy);
    void MoveTo(const std::string& seat, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);
    void Button(const std::string& seat, std::uint32_t code, bool pressed);
    void Notches(const std::string& seat, std::uint32_t axis, int notches);
    // A move there and back and a left click: the seat's pointer enters the window under it once
    // it moves, and the click gives the seat's keyboard focus to that window. A track the move
    // draws ends where it began.
    void Click(const std::string& seat);
    // A key of the seat's keyboard (an evdev key code) pressed or released.
    void Key(const std::string& seat, std::uint32_t code, bool pressed);
    // Returns once the compositor has handled every request sent so far.
    void Sync();

private:
    struct Devices {
        zwlr_virtual_pointer_v1* pointer;
        zwp_virtual_keyboard_v1* keyboard;  // none for a pointer alone
    };
    static void Announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    void Add(const std::string& seat, bool keyboard);
    Devices& Of(const std::string& seat);
    zwlr_virtual_pointer_v1* Pointer(const std::string& seat) { return Of(seat).pointer; }

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers_ = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards_ = nullptr;
    std::map<std::string, wl_seat*> seats_;  // by name
    std::map<std::string, Devices> devices_;
    std::uint32_t time_ = 0;
};
