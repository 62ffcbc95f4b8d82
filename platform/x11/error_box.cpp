// A modal error box: shows the message until the user closes it by key, click or close box.
#include "error_box.h"

#include <X11/Xutil.h>

#include <algorithm>

void ShowErrorBox(Connection& connection, const String& message) {
    Display* display = connection.display;
    TFont font;
    XftFont* face = connection.Font(font);
    XGlyphInfo extents;
    XftTextExtents8(display, face, reinterpret_cast<const FcChar8*>(message.data()), static_cast<int>(message.size()), &extents);
    const int margin = 20;
    int width = std::max(200, extents.xOff + 2 * margin);
    int height = face->ascent + face->descent + 2 * margin;
    int x = (DisplayWidth(display, connection.screen) - width) / 2;
    int y = (DisplayHeight(display, connection.screen) - height) / 2;
    Window box = XCreateSimpleWindow(display, connection.Root(), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0,
                                     connection.Pixel(clBtnFace));
    XStoreName(display, box, "Error");
    XSetWMProtocols(display, box, &connection.wmDeleteWindow, 1);
    XSelectInput(display, box, ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask);
    XftDraw* text = XftDrawCreate(display, box, DefaultVisual(display, connection.screen), DefaultColormap(display, connection.screen));
    XMapRaised(display, box);
    for (bool open = true; open;) {
        XEvent event;
        // Only the box's own events: the rest stay queued for their windows.
        XIfEvent(display, &event, [](Display*, XEvent* e, XPointer target) { return Bool(e->xany.window == *reinterpret_cast<Window*>(target)); },
                 reinterpret_cast<XPointer>(&box));
        if (event.type == Expose && event.xexpose.count == 0)
            XftDrawString8(text, connection.TextColor(clWindowText), face, margin, margin + face->ascent,
                           reinterpret_cast<const FcChar8*>(message.data()), static_cast<int>(message.size()));
        if (event.type == MapNotify) XSetInputFocus(display, box, RevertToParent, CurrentTime);
        if (event.type == KeyPress || event.type == ButtonPress) open = false;
        if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == connection.wmDeleteWindow) open = false;
    }
    XftDrawDestroy(text);
    XDestroyWindow(display, box);
    XFlush(display);
}
