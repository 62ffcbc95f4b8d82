// The stand-in's user32.dll: its raw input functions take their devices and packets from
// sources, which the platform's start-up file makes and hands over here.
#pragma once

#include "modules.h"
#include "win32.h"

#include <functional>
#include <vector>

// A source of raw input: lists the devices it reads and hands every packet it makes to
// DeliverRawInput.
class RawInputSource {
public:
    virtual ~RawInputSource() = default;
    // Appends the devices this source reads, in the order it lists them.
    virtual void ListDevices(std::vector<RAWINPUTDEVICELIST>& devices) = 0;
    // Starts reading mouse packets; called once, at the first registration.
    virtual void Register() = 0;
};

// Makes user32.dll's raw input functions work over these sources; with none it exports none.
void SetRawInputSources(std::vector<RawInputSource*> sources);
// Where registered packets go: the event loop posts each as WM_INPUT, or drops it.
void SetRawInputReceiver(std::function<void(HRAWINPUT)> receiver);
// Makes packet the current one (GetRawInputData copies it) and hands its handle to the receiver.
void DeliverRawInput(const RAWINPUT& packet);
// The same for a mouse's packet.
void DeliverMousePacket(HANDLE mouse, const RAWMOUSE& data);
// The device a packet comes from, while it is the current one; nullptr otherwise.
HANDLE RawInputDevice(HRAWINPUT packet);
// A device handle never given before in this run, above every X device id.
HANDLE NewDeviceHandle();

// The module, for the platform to put in the module table as "user32.dll".
const BuiltinModule& User32Module();
