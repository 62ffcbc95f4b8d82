// The few Win32 functions, types and records Mistrel uses. On Windows they are the system's
// own; elsewhere they are this layer's stand-ins, with the same names and meanings.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdint>

using BOOL = int;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using USHORT = std::uint16_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HANDLE = void*;
using HMODULE = void*;
using HWND = void*;
using HRAWINPUT = void*;
using HINSTANCE = void*;
using LPSTR = char*;
using LPCSTR = const char*;
using FARPROC = void (*)();

// The calling convention of platform functions: the compiler's default here.
#define WINAPI

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr int SW_SHOWNORMAL = 1;

constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_INPUT = 0x00FF;
constexpr UINT WM_MOUSEMOVE = 0x0200;

constexpr UINT RID_INPUT = 0x10000003;
constexpr DWORD RIM_TYPEMOUSE = 0;
constexpr DWORD RIM_TYPEKEYBOARD = 1;
constexpr DWORD RIM_TYPEHID = 2;
constexpr USHORT MOUSE_MOVE_ABSOLUTE = 1;

// RAWMOUSE's button flags: each button's down and up, and the two wheels, whose amount is in
// usButtonData, WHEEL_DELTA a notch.
constexpr USHORT RI_MOUSE_LEFT_BUTTON_DOWN = 0x0001, RI_MOUSE_LEFT_BUTTON_UP = 0x0002;
constexpr USHORT RI_MOUSE_RIGHT_BUTTON_DOWN = 0x0004, RI_MOUSE_RIGHT_BUTTON_UP = 0x0008;
constexpr USHORT RI_MOUSE_MIDDLE_BUTTON_DOWN = 0x0010, RI_MOUSE_MIDDLE_BUTTON_UP = 0x0020;
constexpr USHORT RI_MOUSE_BUTTON_4_DOWN = 0x0040, RI_MOUSE_BUTTON_4_UP = 0x0080;
constexpr USHORT RI_MOUSE_BUTTON_5_DOWN = 0x0100, RI_MOUSE_BUTTON_5_UP = 0x0200;
constexpr USHORT RI_MOUSE_WHEEL = 0x0400, RI_MOUSE_HWHEEL = 0x0800;
constexpr short WHEEL_DELTA = 120;

struct RAWINPUTDEVICELIST {
    HANDLE hDevice;
    DWORD dwType;
};

struct RAWINPUTDEVICE {
    USHORT usUsagePage;
    USHORT usUsage;
    DWORD dwFlags;
    HWND hwndTarget;
};

struct RAWINPUTHEADER {
    DWORD dwType;
    DWORD dwSize;
    HANDLE hDevice;
    WPARAM wParam;
};

struct RAWMOUSE {
    USHORT usFlags;
    union {
        ULONG ulButtons;
        struct {
            USHORT usButtonFlags;
            USHORT usButtonData;
        };
    };
    ULONG ulRawButtons;
    LONG lLastX;
    LONG lLastY;
    ULONG ulExtraInformation;
};

struct RAWINPUT {
    RAWINPUTHEADER header;
    union {
        RAWMOUSE mouse;
    } data;
};

HMODULE LoadLibraryA(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
DWORD GetLastError();
void SetLastError(DWORD code);
int ShowCursor(BOOL show);

// The program's entry, as the platform calls it; this layer's main() does so here.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
#endif
