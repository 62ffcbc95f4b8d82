// What the X11 event loop hands each event to: a window, the raw input source, the focus.
#pragma once

#include <xcb/xcb.h>

class XEventHandler {
public:
    virtual ~XEventHandler() = default;
    // Handles the event if it is this handler's; true when it was, and no one else need see it.
    virtual bool Handle(const xcb_generic_event_t& event) = 0;
};

// The type of an event, without the bit that marks one sent by another client.
inline int EventType(const xcb_generic_event_t& event) { return event.response_type & 0x7F; }
// Whether another client made the event with SendEvent rather than the server itself.
inline bool SentByClient(const xcb_generic_event_t& event) { return event.response_type & 0x80; }
