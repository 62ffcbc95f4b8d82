// Opening the display and turning toolkit colours and fonts into X ones.
#include "connection.h"

#include <cstdlib>

namespace {

Display* OpenDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) throw Exception("cannot open an X display: DISPLAY is not set");
        throw Exception(String("cannot open the X display \"") + name + "\"");
    }
    return display;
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
      screen(DefaultScreen(display)),
      red_(LayoutOf(DefaultVisual(display, screen)->red_mask)),
      green_(LayoutOf(DefaultVisual(display, screen)->green_mask)),
      blue_(LayoutOf(DefaultVisual(display, screen)->blue_mask)) {
    XSetIOErrorHandler(OnConnectionLost);
    wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    netWmIcon = XInternAtom(display, "_NET_WM_ICON", False);
    utf8String = XInternAtom(display, "UTF8_STRING", False);
}

Connection::~Connection() {
    if (lost_) return;
    for (auto& [key, font] : fonts_) XftFontClose(display, font);
    for (auto& [key, color] : textColors_) XftColorFree(display, DefaultVisual(display, screen), DefaultColormap(display, screen), &color);
    XCloseDisplay(display);
}

// Xlib calls this when the server connection breaks and ends the process if it returns, so end
// it here with the ordinary exit, which runs the destructors that close files.
int Connection::OnConnectionLost(Display*) {
    lost_ = true;
    std::exit(1);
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

XftFont* Connection::Font(const TFont& font) {
    int pixels = font.Height < 0 ? -font.Height : font.Height;
    auto key = std::make_pair(font.Name, pixels);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    // The face the layout names where it is installed, a sans-serif face in its place otherwise.
    XftFont* opened = XftFontOpen(display, screen, XFT_FAMILY, XftTypeString, font.Name.c_str(), XFT_FAMILY, XftTypeString,
                                  "sans-serif", XFT_PIXEL_SIZE, XftTypeDouble, static_cast<double>(pixels), nullptr);
    if (!opened) throw Exception("no font for \"" + font.Name + "\" at " + std::to_string(pixels) + " pixels");
    return fonts_[key] = opened;
}
