// Whether the main window is the active window: it has the keyboard focus, or the focus follows
// the pointer (PointerRoot) and the client pointer is inside it. Judged from the server's own
// XInput 2 events in the order they arrive, so each raw event meets the focus of its time.
#pragma once

#include "connection.h"
#include "x_event_handler.h"

class FocusTracker : public XEventHandler {
public:
    FocusTracker(Connection& connection, Window window);

    bool Active() const { return focus_ == Focus::Window || (focus_ == Focus::FollowsPointer && pointerInside_); }
    bool Handle(const xcb_generic_event_t& event) override;

private:
    enum class Focus { Elsewhere, Window, FollowsPointer };

    // The pointer this client follows and the keyboard paired with it: only their events count.
    void FindClientPointer();

    Connection& connection_;
    const Window window_;
    int pointer_ = 0, keyboard_ = 0;
    Focus focus_ = Focus::Elsewhere;
    bool pointerInside_ = false;
};
