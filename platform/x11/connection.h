// The one connection to the X server: display, visual, colours, fonts and atoms.
#pragma once

#include "graphics.h"
#include "system.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <map>
#include <utility>

class Connection {
public:
    // Opens the display named by DISPLAY; throws Exception naming it when that fails.
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* const display;
    const int screen;
    Window Root() const { return RootWindow(display, screen); }

    // The pixel value of a colour on the default visual.
    unsigned long Pixel(TColor color) const;
    XftColor* TextColor(TColor color);
    // The font for a toolkit font's face and character height.
    XftFont* Font(const TFont& font);

    Atom wmProtocols, wmDeleteWindow, netWmName, netWmIcon, utf8String;

    // Set once the connection has broken: nothing more may be sent.
    static bool Lost() { return lost_; }

    struct ChannelLayout {
        int shift, bits;
        unsigned long mask;
    };

private:
    static int OnConnectionLost(Display*);
    static inline bool lost_ = false;

    const ChannelLayout red_, green_, blue_;
    std::map<TColor, XftColor> textColors_;
    std::map<std::pair<String, int>, XftFont*> fonts_;
};
