// Opening the display and turning toolkit colours and fonts into X ones.
#include "connection.h"

#include "printable_name.h"
#include "resources.h"

#include <X11/Xlib-xcb.h>
#include <X11/extensions/XInput2.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

Display* OpenDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) throw Exception("cannot open an X display: DISPLAY is not set");
        throw Exception("cannot open the X display \"" + PrintableName(name) + "\"");
    }
    return display;
}

// The open connections by display: Xlib's error handlers are the process's, not a display's.
// Never destroyed: a driver, itself a static's member, closes its connection at exit.
std::map<Display*, Connection*>& Connections() {
    static auto& connections = *new std::map<Display*, Connection*>;
    return connections;
}

// The resource database's Xft.dpi (from the root window's RESOURCE_MANAGER) as a scale: an
// unset, unreadable or non-positive value is 1×, and the scale is kept within 1× to 4×.
SurfaceScale DesktopScale(Display* display) {
    const char* dpi = XGetDefault(display, "Xft", "dpi");
    if (!dpi) return {};
    char* end = nullptr;
    const double value = std::strtod(dpi, &end);
    return end != dpi ? SurfaceScale::FromDpi(value) : SurfaceScale{};
}

// Where a channel's bits lie in a visual's pixel, worked out once from its mask.
Connection::ChannelLayout LayoutOf(unsigned long mask) {
    Connection::ChannelLayout layout{0, 0, mask};
    while (mask && !(mask >> layout.shift & 1)) ++layout.shift;
    for (unsigned long m = mask >> layout.shift; m & 1; m >>= 1) ++layout.bits;
    return layout;
}

}  // namespace

Connection::Connection()
    : display(OpenDisplay()),
      xcb(XGetXCBConnection(display)),
      screen(DefaultScreen(display)),
      scale(DesktopScale(display)),
      red_(LayoutOf(DefaultVisual(display, screen)->red_mask)),
      green_(LayoutOf(DefaultVisual(display, screen)->green_mask)),
      blue_(LayoutOf(DefaultVisual(display, screen)->blue_mask)),
      // A lost connection takes its fonts with it: nothing may be sent to close them.
      fonts_([this](const TFont& font, SurfaceScale at) { return OpenFont(font, at); },
             [this](LoadedFont* font) {
                 if (!lost_) XftFontClose(display, font->xft);
                 delete font;
             }) {
    XSetIOErrorHandler(OnConnectionLost);
    XSetErrorHandler(OnError);
    XSetEventQueueOwner(display, XCBOwnsEventQueue);
    Connections()[display] = this;
    int event = 0;
    if (!XQueryExtension(display, "XInputExtension", &xinputOpcode, &event, &xinputFirstError)) xinputOpcode = xinputFirstError = 0;
    wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    netWmIcon = XInternAtom(display, "_NET_WM_ICON", False);
    utf8String = XInternAtom(display, "UTF8_STRING", False);
}

Connection::~Connection() {
    Connections().erase(display);
    if (lost_) return;
    fonts_.Clear();
    for (auto& [key, color] : textColors_) XftColorFree(display, DefaultVisual(display, screen), DefaultColormap(display, screen), &color);
    XCloseDisplay(display);
}

// Xlib calls this when the server connection breaks and ends the process if it returns.
int Connection::OnConnectionLost(Display* display) {
    Connections().at(display)->EndForLostConnection();
}

// The ordinary exit runs the destructors that close files, so the log keeps every record.
void Connection::EndForLostConnection() {
    lost_ = true;
    std::fprintf(stderr, "%s: the connection to the X display was lost\n", ApplicationTitle());
    std::exit(1);
}

int Connection::OnError(Display* display, XErrorEvent* error) {
    auto connection = Connections().find(display);
    if (connection != Connections().end()) connection->second->ReportError(error->error_code, error->request_code, error->minor_code);
    return 0;
}

void Connection::ReportError(int code, int majorOpcode, int minorOpcode) const {
    // A device can go at any moment: a request about one that has just gone fails, as expected.
    constexpr int kBadDevice = 0;
    if (xinputOpcode && code == xinputFirstError + kBadDevice) return;
    std::fprintf(stderr, "%s: X error %d from request %d.%d\n", ApplicationTitle(), code, majorOpcode, minorOpcode);
}

xcb_generic_event_t* Connection::Next(xcb_generic_event_t* (*poll)(xcb_connection_t*)) {
    while (xcb_generic_event_t* event = poll(xcb)) {
        if (event->response_type != 0) return event;
        auto* error = reinterpret_cast<xcb_generic_error_t*>(event);
        ReportError(error->error_code, error->major_code, error->minor_code);
        std::free(event);
    }
    if (xcb_connection_has_error(xcb)) EndForLostConnection();
    return nullptr;
}

void Connection::SelectXInput(Window window, int device, std::initializer_list<int> events, bool on) {
    auto& mask = xinputMasks_[{window, device}];
    mask.resize(XIMaskLen(XI_LASTEVENT));
    for (int event : events) {
        if (on) XISetMask(mask.data(), event);
        else XIClearMask(mask.data(), event);
    }
    XIEventMask selection{device, static_cast<int>(mask.size()), mask.data()};
    XISelectEvents(display, window, &selection, 1);
}

unsigned long Connection::Pixel(TColor color) const {
    // An 8-bit channel scaled to the visual's width for it, then shifted into place.
    auto channel = [](unsigned value, const ChannelLayout& layout) {
        unsigned long scaled = layout.bits >= 8 ? value << (layout.bits - 8) : value >> (8 - layout.bits);
        return scaled << layout.shift & layout.mask;
    };
    return channel(color & 0xFF, red_) | channel(color >> 8 & 0xFF, green_) | channel(color >> 16 & 0xFF, blue_);
}

XftColor* Connection::TextColor(TColor color) {
    auto found = textColors_.find(color);
    if (found != textColors_.end()) return &found->second;
    XRenderColor render{static_cast<unsigned short>((color & 0xFF) * 0x101), static_cast<unsigned short>((color >> 8 & 0xFF) * 0x101),
                        static_cast<unsigned short>((color >> 16 & 0xFF) * 0x101), 0xFFFF};
    XftColor& made = textColors_[color];
    XftColorAllocValue(display, DefaultVisual(display, screen), DefaultColormap(display, screen), &render, &made);
    return &made;
}

// The face the layout names where it is installed, a sans-serif face in its place otherwise; the
// height in pixels at the scale either way.
Connection::LoadedFont* Connection::OpenFont(const TFont& font, SurfaceScale scale) {
    const double pixels = scale.FontPixels(font.Height);
    XftFont* opened = XftFontOpen(display, screen, XFT_FAMILY, XftTypeString, font.Name.c_str(), XFT_FAMILY, XftTypeString,
                                  "sans-serif", XFT_PIXEL_SIZE, XftTypeDouble, pixels, nullptr);
    if (!opened) {
        std::ostringstream message;
        message << "no font for \"" << font.Name << "\" at " << pixels << " pixels";
        throw Exception(message.str());
    }
    auto* loaded = new LoadedFont{opened, {}, {}, {}};
    for (FcChar32 c = 0; c < loaded->asciiGlyphs.size(); ++c) loaded->asciiGlyphs[c] = XftCharIndex(display, opened, c);
    return loaded;
}

// An ASCII character's own advance, and the font's widest for a byte that starts or continues a
// character of several bytes, so that a row never overflows.
const CharWidths& Connection::Widths(LoadedFont& font) {
    if (!font.widths) {
        CharWidths& widths = font.widths.emplace();
        for (int i = 0; i < 256; ++i) {
            const auto character = static_cast<FcChar8>(i);
            XGlyphInfo extents;
            XftTextExtents8(display, font.xft, &character, 1, &extents);
            widths[i] = i < 0x80 ? extents.xOff : font.xft->max_advance_width;
        }
    }
    return *font.widths;
}

const std::array<XGlyphInfo, 128>& Connection::AsciiExtents(LoadedFont& font) {
    if (!font.asciiExtents) {
        auto& extents = font.asciiExtents.emplace();
        for (std::size_t c = 0; c < extents.size(); ++c) XftGlyphExtents(display, font.xft, &font.asciiGlyphs[c], 1, &extents[c]);
    }
    return *font.asciiExtents;
}
