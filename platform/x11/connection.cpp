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

// The shift that puts an 8-bit channel at the top of a visual's mask.
unsigned long Channel(unsigned value, unsigned long mask) {
    unsigned long scaled = value;
    int bits = 0;
    for (unsigned long m = mask; m; m >>= 1) bits += m & 1;
    scaled = bits >= 8 ? scaled << (bits - 8) : scaled >> (8 - bits);
    int shift = 0;
    while (mask && !(mask >> shift & 1)) ++shift;
    return scaled << shift & mask;
}

}  // namespace

Connection::Connection() : display(OpenDisplay()), screen(DefaultScreen(display)) {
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
    const Visual* visual = DefaultVisual(display, screen);
    return Channel(color & 0xFF, visual->red_mask) | Channel(color >> 8 & 0xFF, visual->green_mask) |
           Channel(color >> 16 & 0xFF, visual->blue_mask);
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
