// Following the focus and the pointer with XInput 2 events. Core focus and crossing events are
// merged over all master pointers (a second master's crossings can hide the client pointer's
// altogether) and can be forged with SendEvent; XInput 2 events are per device, and the server
// refuses them in SendEvent.
#include "focus_tracker.h"

#include <X11/extensions/XInput2.h>
#include <xcb/xinput.h>

FocusTracker::FocusTracker(Connection& connection, Window window) : connection_(connection), window_(window) {
    if (!connection_.xinputOpcode) return;
    connection_.SelectXInput(window_, XIAllMasterDevices, {XI_FocusIn, XI_FocusOut, XI_Enter, XI_Leave});
    connection_.SelectXInput(connection_.Root(), XIAllMasterDevices, {XI_FocusIn, XI_FocusOut});
    connection_.SelectXInput(connection_.Root(), XIAllDevices, {XI_HierarchyChanged});
    FindClientPointer();
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(connection_.display, &focus, &revertTo);
    if (focus == PointerRoot) focus_ = Focus::FollowsPointer;
}

void FocusTracker::FindClientPointer() {
    pointer_ = keyboard_ = 0;
    // The server chooses a client's pointer at its first request about the pointer; until then
    // it answers 0. Asking where the pointer is makes it choose.
    Window root, child;
    int rootX, rootY, x, y;
    unsigned state;
    XQueryPointer(connection_.display, connection_.Root(), &root, &child, &rootX, &rootY, &x, &y, &state);
    XIGetClientPointer(connection_.display, None, &pointer_);
    // All masters, not the one: a query about a device that has just gone would fail.
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(connection_.display, XIAllMasterDevices, &count);
    for (int i = 0; i < count; ++i)
        if (info[i].deviceid == pointer_) keyboard_ = info[i].attachment;
    if (info) XIFreeDeviceInfo(info);
}

bool FocusTracker::Handle(const xcb_generic_event_t& event) {
    if (!connection_.xinputOpcode || EventType(event) != XCB_GE_GENERIC) return false;
    auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != connection_.xinputOpcode) return false;
    if (generic.event_type == XCB_INPUT_HIERARCHY) {
        FindClientPointer();
        return false;
    }
    if (generic.event_type < XCB_INPUT_ENTER || generic.event_type > XCB_INPUT_FOCUS_OUT) return false;
    // Enter, leave, focus in and focus out share one layout.
    auto& change = reinterpret_cast<const xcb_input_enter_event_t&>(event);
    bool onWindow = change.event == window_;
    switch (change.event_type) {
    case XCB_INPUT_ENTER:
    case XCB_INPUT_LEAVE:
        // Crossing into or out of the window's own controls keeps the pointer inside it.
        if (onWindow && change.deviceid == pointer_ && change.detail != XINotifyInferior)
            pointerInside_ = change.event_type == XCB_INPUT_ENTER;
        break;
    case XCB_INPUT_FOCUS_IN:
        if (change.deviceid != keyboard_) break;
        // On the window, the focus came to it (or back from one of its controls). With the focus
        // at PointerRoot, windows hear of it with detail Pointer as the pointer moves: the
        // crossings say that better. On the root, the details PointerRoot and None say the focus
        // was set to follow the pointer or to no window at all; its other details are the far end
        // of a move that the window's own FocusOut reports.
        if (onWindow && change.detail != XINotifyPointer) focus_ = Focus::Window;
        else if (!onWindow && change.detail == XINotifyPointerRoot) focus_ = Focus::FollowsPointer;
        else if (!onWindow && change.detail == XINotifyDetailNone) focus_ = Focus::Elsewhere;
        break;
    case XCB_INPUT_FOCUS_OUT:
        if (change.deviceid != keyboard_) break;
        // Focus moving to one of the window's controls stays within the window; detail Pointer
        // only says that the pointer left while the focus follows it, as the crossings say. On
        // the root, detail PointerRoot says the focus stopped following the pointer: where it
        // went, a FocusIn says next.
        if (onWindow && focus_ == Focus::Window && change.detail != XINotifyInferior && change.detail != XINotifyPointer) focus_ = Focus::Elsewhere;
        else if (!onWindow && focus_ == Focus::FollowsPointer && change.detail == XINotifyPointerRoot) focus_ = Focus::Elsewhere;
        break;
    }
    return onWindow;
}
