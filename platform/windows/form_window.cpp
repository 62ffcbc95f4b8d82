// The form's window: made from the layout's settings, with the system's own EDIT and BUTTON
// controls and a memo window of the toolkit's own as children; its window procedure hands every
// message to the form's Dispatch.
#include "form_window.h"

namespace {

constexpr char kWindowClass[] = "TForm";

// The toolkit's button-face colour stands for the system's, which the child controls use too.
COLORREF SystemColor(TColor color) { return color == clBtnFace ? GetSysColor(COLOR_BTNFACE) : color; }

// A negative height asks for that character height in pixels, as the layout stores it. The
// program is not DPI-aware: Windows scales its window as a whole, so the scale is always 1.
HFONT OpenFont(const TFont& font, SurfaceScale) {
    return CreateFontA(font.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font.Name.c_str());
}

}  // namespace

void Win32FormWindow::RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, "MAINICON");
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassExA(&windowClass)) throw Exception("cannot register the window class " + String(kWindowClass));
}

Win32FormWindow::Win32FormWindow(HINSTANCE instance, TForm& form)
    : form_(form),
      backgroundColor_(SystemColor(form.Color)),
      background_(CreateSolidBrush(backgroundColor_)),
      fonts_(OpenFont, [](HFONT font) { DeleteObject(font); }),
      // The layout gives the outer bounds, frame and caption included; drawing leaves out the
      // child controls.
      window_(CreateWindowExA(0, kWindowClass, form.Caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, form.Left, form.Top, form.Width,
                              form.Height, nullptr, nullptr, instance, nullptr)),
      labels_(window_, fonts_, backgroundColor_),
      canvas_(window_) {
    if (!window_) throw Exception("cannot create the window of " + form.Name);
    SetUpControls(form, labels_.Labels(), [&](TControl& control) {
        if (control.Kind == ControlKind::Memo)
            memos_.push_back(std::make_unique<MemoWindow>(instance, window_, static_cast<TMemo&>(control), fonts_.Get(control.Font)));
        else
            CreateSystemControl(instance, control);
    });
    // From here on the window procedure hands every message to the form: the toolkit attaches
    // this window to the form before any further message can reach it.
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32FormWindow::~Win32FormWindow() {
    // The form is going: what its destruction sends gets the system's default handling.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

void Win32FormWindow::CreateSystemControl(HINSTANCE instance, TControl& control) {
    const char* windowClass = "EDIT";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD extendedStyle = WS_EX_CLIENTEDGE;
    switch (control.Kind) {
    case ControlKind::Button:
        windowClass = "BUTTON";
        style |= BS_PUSHBUTTON;
        extendedStyle = 0;
        break;
    case ControlKind::Edit: style |= ES_AUTOHSCROLL; break;
    case ControlKind::Memo:  // drawn by the toolkit itself, as the labels are
    case ControlKind::Label: return;
    }
    if (!control.Enabled) style |= WS_DISABLED;
    if (control.ReadOnly) style |= ES_READONLY;
    HWND child = CreateWindowExA(extendedStyle, windowClass, control.Caption().c_str(), style, control.Left, control.Top, control.Width,
                                 control.Height, window_, nullptr, instance, nullptr);
    if (!child) throw Exception("cannot create the control " + control.Name);
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(control.Font)), FALSE);
    control.OnTextChanged = [child](TControl& changed) { SetWindowTextA(child, changed.Caption().c_str()); };
}

void Win32FormWindow::Show() { ShowWindow(window_, SW_SHOWNORMAL); }

int Win32FormWindow::ClientWidth() const {
    RECT client;
    GetClientRect(window_, &client);
    return client.right;
}

int Win32FormWindow::ClientHeight() const {
    RECT client;
    GetClientRect(window_, &client);
    return client.bottom;
}

void Win32FormWindow::DefaultHandler(TMessage& message) {
    switch (message.Msg) {
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window_, &client);
        FillRect(reinterpret_cast<HDC>(message.WParam), &client, background_.Get());
        message.Result = 1;
        break;
    }
    case WM_PAINT: labels_.Paint(); break;
    case WM_TIMER:
        if (!labels_.Timer(message.WParam)) message.Result = DefWindowProcA(window_, message.Msg, message.WParam, message.LParam);
        break;
    default: message.Result = DefWindowProcA(window_, message.Msg, message.WParam, message.LParam);
    }
}

LRESULT CALLBACK Win32FormWindow::WindowProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32FormWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // While the window is being made or destroyed there is no form to ask.
    if (!self) return DefWindowProcA(window, msg, wParam, lParam);
    TMessage message{msg, wParam, lParam, 0};
    TApplication& application = *self->form_.Owner();
    // An exception cannot travel back through the system's frames to the message loop: it is
    // reported here, as the loop reports it, and the loop goes on.
    try {
        self->form_.Dispatch(message);
    } catch (...) {
        application.Platform().ShowError(CaughtExceptionMessage());
    }
    // A message sent from another thread or program is handled while the message loop waits
    // in GetMessage; should it end the application (WM_CLOSE), the quit message wakes the loop.
    if (application.Terminated()) PostQuitMessage(0);
    return message.Result;
}
