// The memo's window over USER32 and GDI: a child with a sunken edge and no scroll bars that paints
// the newest rows of its memo's line store, laid out by the toolkit's core as on X11.
#pragma once

#include "controls.h"
#include "memo_layout.h"
#include "paint_pacer.h"
#include "win32.h"

class MemoWindow {
public:
    // Registers the memo's window class; once, before the first memo window is made.
    static void RegisterWindowClass(HINSTANCE instance);

    MemoWindow(HINSTANCE instance, HWND parent, TMemo& memo, HFONT font);
    MemoWindow(const MemoWindow&) = delete;
    MemoWindow& operator=(const MemoWindow&) = delete;

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    void Paint();

    TMemo& memo_;
    const HFONT font_;
    const HWND window_;
    CharWidths widths_{};
    int rowHeight_ = 1;
    PaintPacer pacer_;
};
