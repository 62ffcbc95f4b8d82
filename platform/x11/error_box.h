// The toolkit's error box on X11: a small window with the message, closed by any key or click.
// The event loop serves it while it is open, as it serves every other window.
#pragma once

#include "connection.h"
#include "x_event_handler.h"

class ErrorBox : public XEventHandler {
public:
    ErrorBox(Connection& connection, const String& message);
    ~ErrorBox() override;
    ErrorBox(const ErrorBox&) = delete;
    ErrorBox& operator=(const ErrorBox&) = delete;

    bool Closed() const { return closed_; }
    bool Handle(const xcb_generic_event_t& event) override;

private:
    Connection& connection_;
    const String message_;
    XftFont* font_;  // at the display's scale
    int left_, baseline_;  // where the message's text starts, in pixels
    Window box_;
    XftDraw* text_;
    bool closed_ = false;
};
