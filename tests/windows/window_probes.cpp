// Reading a window's pixels through a bitmap of known layout, and counting its paints.
#include "window_probes.h"

#include <cstdint>

// Copies the client area into a 32-bit top-down DIB section with BitBlt and converts each pixel to
// a COLORREF. PaintCounter swaps Counting in as the window procedure, counts WM_PAINT and passes
// every message to the saved procedure until its destructor puts that back; original_ and paints_
// are static, shared by all instances.
Picture ClientPicture(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    Picture picture{client.right, client.bottom, {}};
    HDC windowDc = GetDC(window);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    BITMAPINFO format{};
    // The negative height makes the bitmap top-down, so row 0 is the client area's top row.
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memoryDc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    BitBlt(memoryDc, 0, 0, picture.width, picture.height, windowDc, 0, 0, SRCCOPY);
    // Finishes batched GDI work so the bits hold the BitBlt's result before they are read.
    GdiFlush();
    // The bitmap holds 0x00RRGGBB, top row first; a COLORREF is 0x00BBGGRR.
    for (int i = 0; i < picture.width * picture.height; ++i) {
        std::uint32_t pixel = static_cast<const std::uint32_t*>(bits)[i];
        // For example, 0x00FF0000 (red) becomes RGB(0xFF, 0, 0), which is 0x000000FF.
        picture.pixels.push_back(RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF));
    }
    // The bitmap is selected out before it is deleted.
    SelectObject(memoryDc, previous);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    return picture;
}

PaintCounter::PaintCounter(HWND window) : window_(window) {
    // Reset here because the count is static and outlives earlier counters.
    paints_ = 0;
    original_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Counting)));
}

PaintCounter::~PaintCounter() { SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_)); }

LRESULT CALLBACK PaintCounter::Counting(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) ++paints_;
    return CallWindowProcA(original_, window, msg, wParam, lParam);
}
