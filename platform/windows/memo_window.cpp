// The memo's own window: its rows are painted from the line store whenever it changes (paced to
// one paint every 16 ms) or is exposed; the system keeps no copy of the text.
#include "memo_window.h"

#include "gdi_objects.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr char kWindowClass[] = "TMemo";
constexpr int kMargin = 2;  // space between the edge and the text, left and right

HWND CreateMemoWindow(HINSTANCE instance, HWND parent, const TMemo& memo) {
    DWORD style = WS_CHILD | WS_VISIBLE | (memo.Enabled ? 0 : WS_DISABLED);
    HWND window = CreateWindowExA(WS_EX_CLIENTEDGE, kWindowClass, "", style, memo.Left, memo.Top, memo.Width, memo.Height, parent,
                                  nullptr, instance, nullptr);
    if (!window) throw Exception("cannot create the control " + memo.Name);
    return window;
}

}  // namespace

void MemoWindow::RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // No background brush: a paint covers the whole client area.
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassExA(&windowClass)) throw Exception("cannot register the window class " + String(kWindowClass));
}

MemoWindow::MemoWindow(HINSTANCE instance, HWND parent, TMemo& memo, HFONT font)
    : memo_(memo),
      font_(font),
      window_(CreateMemoWindow(instance, parent, memo)),
      pacer_(window_, [this] { InvalidateRect(window_, nullptr, FALSE); }) {
    // The font's measures, taken once: its character advances for the layout, its height for a row.
    WindowDC dc(window_);
    Selection selected(dc, font_);
    GetCharWidth32A(dc, 0, 255, widths_.data());
    TEXTMETRICA metrics{};
    if (GetTextMetricsA(dc, &metrics) && metrics.tmHeight > 0) rowHeight_ = metrics.tmHeight;
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    memo.OnTextChanged = [this](TControl&) { pacer_.Changed(); };
}

void MemoWindow::Paint() {
    pacer_.Painting();
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    Selection selected(dc, font_);
    // Disabled, it shows the system's disabled text on the button face, as a disabled edit box does.
    SetBkColor(dc, GetSysColor(memo_.Enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    SetTextColor(dc, memo_.Enabled ? memo_.Font.Color : GetSysColor(COLOR_GRAYTEXT));
    int visible = std::max(1, static_cast<int>(client.bottom) / rowHeight_);
    // Each row paints its own background with its text; ExtTextOut with no text fills the rest.
    RECT row{0, 0, client.right, 0};
    for (std::string_view text : MemoRows(*memo_.Lines, widths_, client.right - 2 * kMargin, visible)) {
        row.bottom = row.top + rowHeight_;
        ExtTextOutA(dc, kMargin, row.top, ETO_OPAQUE | ETO_CLIPPED, &row, text.data(), static_cast<UINT>(text.size()), nullptr);
        row.top = row.bottom;
    }
    row.bottom = client.bottom;
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &row, nullptr, 0, nullptr);
    EndPaint(window_, &paint);
}

LRESULT CALLBACK MemoWindow::WindowProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // While the window is being made there is no memo to ask.
    auto* self = reinterpret_cast<MemoWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self) {
        switch (msg) {
        case WM_PAINT: self->Paint(); return 0;
        case WM_TIMER:
            if (self->pacer_.Timer(wParam)) return 0;
            break;
        }
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}
