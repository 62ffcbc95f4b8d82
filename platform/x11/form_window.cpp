// The form's X window: created from the layout's settings, painted when its texts change or the
// server exposes it, and the source of the form's mouse, close and focus events.
#include "form_window.h"

#include "resources.h"

#include <X11/Xutil.h>
#include <X11/Xatom.h>
#include <X11/xpm.h>

#include <strings.h>

#include <algorithm>
#include <cctype>

namespace {

bool Intersects(const PixelBox& a, const xcb_expose_event_t& e) {
    return a.x < e.x + e.width && e.x < a.x + a.width && a.y < e.y + e.height && e.y < a.y + a.height;
}

// Buttons and modifier keys as the platform's mouse messages report them.
WPARAM ShiftState(unsigned state) {
    WPARAM keys = 0;
    if (state & Button1Mask) keys |= 0x0001;
    if (state & Button3Mask) keys |= 0x0002;
    if (state & ShiftMask) keys |= 0x0004;
    if (state & ControlMask) keys |= 0x0008;
    if (state & Button2Mask) keys |= 0x0010;
    return keys;
}

// The window a core event of the kinds a form selects is about; None for any other event.
Window WindowOf(const xcb_generic_event_t& event) {
    switch (EventType(event)) {
    case XCB_EXPOSE: return reinterpret_cast<const xcb_expose_event_t&>(event).window;
    case XCB_GRAPHICS_EXPOSURE: return reinterpret_cast<const xcb_graphics_exposure_event_t&>(event).drawable;
    case XCB_NO_EXPOSURE: return reinterpret_cast<const xcb_no_exposure_event_t&>(event).drawable;
    case XCB_MOTION_NOTIFY: return reinterpret_cast<const xcb_motion_notify_event_t&>(event).event;
    case XCB_CLIENT_MESSAGE: return reinterpret_cast<const xcb_client_message_event_t&>(event).window;
    case XCB_CONFIGURE_NOTIFY: return reinterpret_cast<const xcb_configure_notify_event_t&>(event).window;
    case XCB_DESTROY_NOTIFY: return reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
    case XCB_MAP_NOTIFY: return reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
    case XCB_UNMAP_NOTIFY: return reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window;
    case XCB_REPARENT_NOTIFY: return reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window;
    case XCB_GRAVITY_NOTIFY: return reinterpret_cast<const xcb_gravity_notify_event_t&>(event).window;
    }
    return None;
}

}  // namespace

X11FormWindow::X11FormWindow(Connection& connection, TForm& form)
    : connection_(connection),
      form_(form),
      area_(connection.scale, LayoutClientWidth(form), LayoutClientHeight(form)),
      window_(XCreateSimpleWindow(connection.display, connection.Root(), connection.scale.Pixels(form.Left),
                                  connection.scale.Pixels(form.Top), static_cast<unsigned>(area_.x.Pixels()),
                                  static_cast<unsigned>(area_.y.Pixels()), 0, 0, connection.Pixel(form.Color))),
      width_(area_.x.Pixels()),
      height_(area_.y.Pixels()),
      canvas_(connection, window_, area_),
      controlGc_(XCreateGC(connection.display, window_, 0, nullptr)),
      text_(XftDrawCreate(connection.display, window_, DefaultVisual(connection.display, connection.screen),
                          DefaultColormap(connection.display, connection.screen))),
      labels_([this](const TControl& label) {
          X11ControlPainter painter = FormPainter();
          return LabelBounds(painter, label);
      }, [this] { anyChanged_ = true; }) {
    Display* display = connection_.display;
    XSelectInput(display, window_, ExposureMask | PointerMotionMask | StructureNotifyMask);
    XStoreName(display, window_, form.Caption.c_str());
    XChangeProperty(display, window_, connection_.netWmName, connection_.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(form.Caption.data()), static_cast<int>(form.Caption.size()));
    XSetWMProtocols(display, window_, &connection_.wmDeleteWindow, 1);

    // The window opens where the layout places its outer corner.
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | USSize | PWinGravity;
    size->x = connection.scale.Pixels(form.Left), size->y = connection.scale.Pixels(form.Top), size->width = width_, size->height = height_;
    size->win_gravity = NorthWestGravity;
    XSetWMNormalHints(display, window_, size);
    XFree(size);
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XSetWMHints(display, window_, hints);
    XFree(hints);
    // The class is the program's name; the instance name, as usual, the same in lower case.
    String className = ApplicationTitle(), instanceName = className;
    for (char& c : instanceName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    XClassHint* names = XAllocClassHint();
    names->res_name = instanceName.data();
    names->res_class = className.data();
    XSetClassHint(display, window_, names);
    XFree(names);
    SetIcon();

    SetUpControls(form, labels_, [this](TControl& control) { CreateChild(control); });
    anyChanged_ = true;
}

X11FormWindow::~X11FormWindow() {
    if (connection_.Lost()) return;
    for (auto& child : children_) XftDrawDestroy(child.text);
    XftDrawDestroy(text_);
    XFreeGC(connection_.display, controlGc_);
    if (!destroyed_) XDestroyWindow(connection_.display, window_);
}

void X11FormWindow::CreateChild(TControl& control) {
    Display* display = connection_.display;
    const ScaledArea box = ControlArea(control);
    Window window = XCreateSimpleWindow(display, window_, box.x.Start(), box.y.Start(), static_cast<unsigned>(box.x.Pixels()),
                                        static_cast<unsigned>(box.y.Pixels()), 0, 0, connection_.Pixel(form_.Color));
    // Only exposure: pointer motion over a control passes on to the form, as over a disabled control.
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XftDraw* text = XftDrawCreate(display, window, DefaultVisual(display, connection_.screen), DefaultColormap(display, connection_.screen));
    std::size_t index = children_.size();
    children_.push_back({&control, window, text, true, {}});
    control.OnTextChanged = [this, index](TControl&) { children_[index].changed = anyChanged_ = true; };
}

// The application icon, as the _NET_WM_ICON property: width, height, then ARGB pixels.
void X11FormWindow::SetIcon() {
    XpmImage image;
    if (XpmCreateXpmImageFromData(const_cast<char**>(ApplicationIcon()), &image, nullptr) != XpmSuccess) return;
    std::vector<unsigned long> argb;
    for (unsigned i = 0; i < image.ncolors; ++i) {
        XColor color{};
        const char* name = image.colorTable[i].c_color;
        // "None" is the transparent colour; the server is not asked about it (it would answer
        // with an error, which ends an Xlib whose event queue XCB owns).
        bool opaque = name && strcasecmp(name, "None") != 0 &&
                      XParseColor(connection_.display, DefaultColormap(connection_.display, connection_.screen), name, &color);
        argb.push_back(opaque ? 0xFF000000ul | (color.red >> 8) << 16 | (color.green >> 8) << 8 | color.blue >> 8 : 0);
    }
    std::vector<unsigned long> icon = {image.width, image.height};
    for (unsigned i = 0; i < image.width * image.height; ++i) icon.push_back(argb[image.data[i]]);
    XChangeProperty(connection_.display, window_, connection_.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(icon.data()), static_cast<int>(icon.size()));
    XpmFreeXpmImage(&image);
}

void X11FormWindow::Show() { XMapWindow(connection_.display, window_); }

bool X11FormWindow::Handle(const xcb_generic_event_t& event) {
    int type = EventType(event);
    Window window = WindowOf(event);
    if (window != window_) {
        for (auto& child : children_)
            if (window == child.window) {
                HandleChild(child, event);
                return true;
            }
        return false;
    }
    switch (type) {
    case XCB_EXPOSE: {
        // A new main window takes the keyboard focus when it is first shown; by its first
        // exposure it is viewable, as taking the focus requires, with or without a window manager.
        if (!exposed_) XSetInputFocus(connection_.display, window_, RevertToParent, CurrentTime);
        exposed_ = true;
        PaintExposed(reinterpret_cast<const xcb_expose_event_t&>(event));
        return true;
    }
    case XCB_MOTION_NOTIFY: {
        auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
        form_.Perform(WM_MOUSEMOVE, ShiftState(motion.state), PointParam(area_.scale.UnitAt(motion.event_x), area_.scale.UnitAt(motion.event_y)));
        return true;
    }
    case XCB_CLIENT_MESSAGE: {
        auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
        if (message.type == connection_.wmProtocols && message.data.data32[0] == connection_.wmDeleteWindow) form_.Perform(WM_CLOSE, 0, 0);
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        // Only the server's own word counts for the size: another client could send anything.
        auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (!SentByClient(event)) {
            width_ = configure.width;
            height_ = configure.height;
        }
        return true;
    }
    case XCB_DESTROY_NOTIFY:
        // Another client destroyed the window (X lets any client do so): close as its close box
        // would, rather than run on without a window.
        if (!SentByClient(event)) {
            destroyed_ = true;
            form_.Perform(WM_CLOSE, 0, 0);
        }
        return true;
    }
    return true;
}

// A control's window shows nothing of what was painted where the server has cleared it, nor where
// a memo's scroll found nothing to copy: it is painted whole, at once or at the next paint.
void X11FormWindow::HandleChild(ChildControl& child, const xcb_generic_event_t& event) {
    switch (EventType(event)) {
    case XCB_EXPOSE:
        if (reinterpret_cast<const xcb_expose_event_t&>(event).count == 0) {
            child.memo.Lost();
            PaintChild(child);
        }
        break;
    case XCB_GRAPHICS_EXPOSURE:
        if (reinterpret_cast<const xcb_graphics_exposure_event_t&>(event).count == 0) {
            child.memo.Lost();
            child.changed = anyChanged_ = true;
        }
        break;
    }
}

void X11FormWindow::PaintChanged() {
    if (!anyChanged_) return;
    anyChanged_ = false;
    labels_.TakeChanged([this](const TControl& label, const TRect& old, const TRect& now) { PaintLabel(label, Union(old, now)); });
    for (auto& child : children_)
        if (child.changed) PaintChild(child);
}

// Labels stand on the form's own surface.
X11ControlPainter X11FormWindow::FormPainter() { return {connection_, window_, text_, controlGc_, area_}; }

ScaledArea X11FormWindow::ControlArea(const TControl& control) const {
    return area_.Part(control.Left, control.Top, control.Width, control.Height);
}

void X11FormWindow::PaintLabel(const TControl& label, const TRect& erase) {
    X11ControlPainter painter = FormPainter();
    ::PaintLabel(painter, label, form_.Color, erase);
}

// The server has cleared the rectangle to the background; labels in it paint themselves again.
void X11FormWindow::PaintExposed(const xcb_expose_event_t& expose) {
    XRectangle area{static_cast<short>(expose.x), static_cast<short>(expose.y), static_cast<unsigned short>(expose.width),
                    static_cast<unsigned short>(expose.height)};
    XSetClipRectangles(connection_.display, controlGc_, 0, 0, &area, 1, Unsorted);
    XftDrawSetClipRectangles(text_, 0, 0, &area, 1);
    labels_.ForEach([&](const TControl& label, const TRect& shown) {
        if (Intersects(area_.Box(shown.Left, shown.Top, shown.Right - shown.Left, shown.Bottom - shown.Top), expose)) PaintLabel(label, shown);
    });
    XSetClipMask(connection_.display, controlGc_, None);
    XftDrawSetClip(text_, nullptr);
}

void X11FormWindow::PaintChild(ChildControl& child) {
    const ScaledArea box = ControlArea(*child.control);
    X11ControlPainter painter(connection_, child.window, child.text, controlGc_, ScaledArea(area_.scale, box.x.Units(), box.y.Units()));
    switch (child.control->Kind) {
    case ControlKind::Button: PaintButton(painter, *child.control); break;
    case ControlKind::Edit: PaintEdit(painter, *child.control); break;
    case ControlKind::Memo: child.memo.Paint(painter, static_cast<TMemo&>(*child.control)); break;
    case ControlKind::Label: break;
    }
    child.changed = false;
}
