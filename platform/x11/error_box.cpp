// A modal error box: shows the message until the user closes it by key, click or close box.
#include "error_box.h"

#include <X11/Xutil.h>

#include <algorithm>

namespace {

// Space in units between the message and each side of the box.
constexpr int kMargin = 20;

}  // namespace

// The box is sized in units by the font at 1×, and drawn at the display's scale.
ErrorBox::ErrorBox(Connection& connection, const String& message)
    : connection_(connection), message_(message), font_(connection.Font(TFont{}, connection.scale)) {
    Display* display = connection.display;
    XftFont* unit = connection.Font(TFont{});
    XGlyphInfo extents;
    XftTextExtents8(display, unit, reinterpret_cast<const FcChar8*>(message.data()), static_cast<int>(message.size()), &extents);
    // Sized in units from the 1× font: the text's advance plus both margins, but never under 200
    // wide, so a 100-unit message still gets a 200-unit box; the area then gives the pixels at the
    // display's scale.
    const ScaledArea area(connection.scale, std::max(200, extents.xOff + 2 * kMargin), unit->ascent + unit->descent + 2 * kMargin);
    left_ = area.x.Edge(kMargin), baseline_ = area.y.Edge(kMargin + unit->ascent);
    int width = area.x.Pixels(), height = area.y.Pixels();
    // Centred on the screen; a box wider than the screen gets a negative x.
    int x = (DisplayWidth(display, connection.screen) - width) / 2;
    int y = (DisplayHeight(display, connection.screen) - height) / 2;
    box_ = XCreateSimpleWindow(display, connection.Root(), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0,
                               connection.Pixel(clBtnFace));
    XStoreName(display, box_, "Error");
    XSetWMProtocols(display, box_, &connection.wmDeleteWindow, 1);
    XSelectInput(display, box_, ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask);
    text_ = XftDrawCreate(display, box_, DefaultVisual(display, connection.screen), DefaultColormap(display, connection.screen));
    XMapRaised(display, box_);
    XFlush(display);
}

ErrorBox::~ErrorBox() {
    // After the connection has broken, nothing may be sent, so nothing is freed here.
    if (connection_.Lost()) return;
    XftDrawDestroy(text_);
    XDestroyWindow(connection_.display, box_);
    XFlush(connection_.display);
}

bool ErrorBox::Handle(const xcb_generic_event_t& event) {
    switch (EventType(event)) {
    case XCB_EXPOSE: {
        auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
        if (expose.window != box_) return false;
        // A series of exposures ends with count 0, so the message is drawn once for the series.
        if (expose.count == 0)
            XftDrawString8(text_, connection_.TextColor(clWindowText), font_, left_, baseline_,
                           reinterpret_cast<const FcChar8*>(message_.data()), static_cast<int>(message_.size()));
        return true;
    }
    case XCB_MAP_NOTIFY:
        if (reinterpret_cast<const xcb_map_notify_event_t&>(event).window != box_) return false;
        // Focus can be set only on a viewable window, so it waits for the map notify; with focus,
        // key presses reach the box.
        XSetInputFocus(connection_.display, box_, RevertToParent, CurrentTime);
        return true;
    case XCB_KEY_PRESS:
    case XCB_BUTTON_PRESS:
        // Key and button presses share one layout, so reading the window through the key-press
        // type serves both.
        if (reinterpret_cast<const xcb_key_press_event_t&>(event).event != box_) return false;
        closed_ = true;
        return true;
    case XCB_CLIENT_MESSAGE: {
        auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
        if (message.window != box_) return false;
        if (message.data.data32[0] == connection_.wmDeleteWindow) closed_ = true;
        return true;
    }
    }
    // False leaves an event that is not the box's to the caller.
    return false;
}
