// A connection to the X server: display, visual, colours, fonts and atoms. XCB owns its
// event queue, which the loop reads a buffer at a time; an Xlib round trip, though, reads at once
// everything the server has sent, so a backlog can pass through memory (the benchmark's: 8 MB
// rising to 52 MB) until the loop, idle again, gives it back.
#pragma once

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <array>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "font_cache.h"
#include "graphics.h"
#include "memo_layout.h"
#include "surface_scale.h"
#include "system.h"

class Connection {
public:
    // Opens the display named by DISPLAY; throws Exception naming it when that fails.
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* const display;
    xcb_connection_t* const xcb;
    const int screen;
    Window Root() const { return RootWindow(display, screen); }

    // The next event already read from the server, or null. Errors come this way too and are
    // reported here, not returned. The caller frees the event.
    xcb_generic_event_t* QueuedEvent() { return Next(xcb_poll_for_queued_event); }
    // The same, but reads at most one buffer's worth from the server when nothing is queued.
    // Ends the program when the connection has broken.
    xcb_generic_event_t* ReadEvent() { return Next(xcb_poll_for_event); }

    // Sends the requests made so far through XCB (drawing), and through Xlib (painting) when
    // withXlib says so. Flushing Xlib may make it take a round trip of its own.
    void Flush(bool withXlib) {
        if (withXlib) XFlush(display);
        xcb_flush(xcb);
    }

    // The XInput extension's major opcode and first error code; 0 when the server lacks it.
    int xinputOpcode = 0, xinputFirstError = 0;
    // Adds XInput 2 events to (or, with on false, takes them from) what this connection selects
    // on a window for a device. The server keeps one mask per window and device, so every part
    // of the program that selects there goes through here.
    void SelectXInput(Window window, int device, std::initializer_list<int> events, bool on = true);

    // The pixel value of a colour on the default visual.
    unsigned long Pixel(TColor color) const;
    XftColor* TextColor(TColor color);

    // One of this connection's fonts, with what is looked up of it once: each ASCII character's
    // glyph, so that a run of ASCII goes to the server as glyphs without its characters being
    // decoded and looked up at every drawing; and, at the first need, the advance of each
    // character by its first byte, and each ASCII character's extents.
    struct LoadedFont {
        XftFont* xft;
        std::array<FT_UInt, 128> asciiGlyphs;
        std::optional<CharWidths> widths;
        std::optional<std::array<XGlyphInfo, 128>> asciiExtents;
    };
    // The font for a toolkit font's face and character height, at a scale.
    LoadedFont& Loaded(const TFont& font, SurfaceScale scale = {}) { return *fonts_.Get(font, scale); }
    XftFont* Font(const TFont& font, SurfaceScale scale = {}) { return Loaded(font, scale).xft; }
    // The advance of each character of a font by its first byte, measured once.
    const CharWidths& Widths(LoadedFont& font);
    // Each ASCII character's extents in a font (its glyph's ink and advance), measured once.
    const std::array<XGlyphInfo, 128>& AsciiExtents(LoadedFont& font);

    // The scale the desktop asks of programs on this display: its Xft.dpi resource over 96, as
    // Xft and the desktop toolkits read it; 1 where it is not set.
    const SurfaceScale scale;

    Atom wmProtocols, wmDeleteWindow, netWmName, netWmIcon, utf8String;

    // Set once the connection has broken: nothing more may be sent.
    bool Lost() const { return lost_; }
    // Reports an X error on standard error, unless it is one that comes with devices going.
    void ReportError(int code, int majorOpcode, int minorOpcode) const;

    struct ChannelLayout {
        int shift, bits;
        unsigned long mask;
    };

private:
    static int OnConnectionLost(Display*);
    static int OnError(Display*, XErrorEvent*);
    xcb_generic_event_t* Next(xcb_generic_event_t* (*poll)(xcb_connection_t*));
    [[noreturn]] void EndForLostConnection();
    LoadedFont* OpenFont(const TFont& font, SurfaceScale scale);
    bool lost_ = false;

    const ChannelLayout red_, green_, blue_;
    std::map<std::pair<Window, int>, std::vector<unsigned char>> xinputMasks_;
    std::map<TColor, XftColor> textColors_;
    FontCache<LoadedFont*> fonts_;
};
