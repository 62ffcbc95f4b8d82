// Colours, the pen and the canvas: the drawing calls a form offers its code.
#pragma once

#include "system.h"

#include <cstdint>

// A colour as 0x00BBGGRR, as the platform stores it.
using TColor = std::uint32_t;

constexpr TColor RGBColor(unsigned red, unsigned green, unsigned blue) { return red | green << 8 | blue << 16; }

constexpr TColor clBlack = RGBColor(0, 0, 0);
constexpr TColor clWhite = RGBColor(255, 255, 255);
constexpr TColor clBlue = RGBColor(0, 0, 255);
constexpr TColor clGreen = RGBColor(0, 128, 0);
constexpr TColor clRed = RGBColor(255, 0, 0);
constexpr TColor clLime = RGBColor(0, 255, 0);
constexpr TColor clFuchsia = RGBColor(255, 0, 255);
// The system colours of a classic desktop scheme.
constexpr TColor clBtnFace = RGBColor(212, 208, 200);
constexpr TColor clWindowText = clBlack;
constexpr TColor clGrayText = RGBColor(128, 128, 128);
constexpr TColor clBtnHighlight = clWhite;
constexpr TColor clBtnShadow = RGBColor(128, 128, 128);

struct TFont {
    String Name = "MS Sans Serif";
    int Height = -11;  // negative: character height in pixels, as the layout stores it
    TColor Color = clWindowText;
    String Charset = "DEFAULT_CHARSET";
    String Style = "";
};

enum TPenMode { pmCopy, pmXor };

struct TPen {
    TColor Color = clBlack;
    TPenMode Mode = pmCopy;
};

struct TBrush {
    TColor Color = clWhite;
};

// What a canvas draws on: one per window, given by the platform's driver.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;
    virtual void Line(const TPen& pen, int x0, int y0, int x1, int y1) = 0;
    virtual void Ellipse(const TPen& pen, const TBrush& brush, int left, int top, int right, int bottom) = 0;
};

// The form's canvas: one pen and one brush that last from call to call.
class TCanvas {
public:
    explicit TCanvas(DrawingSurface& surface) : surface_(surface) {}

    TPen* Pen = &pen_;
    TBrush* Brush = &brush_;

    void MoveTo(int x, int y) { x_ = x, y_ = y; }
    // Draws from the current point to (x, y), leaving out the end pixel.
    void LineTo(int x, int y) {
        surface_.Line(pen_, x_, y_, x, y);
        MoveTo(x, y);
    }
    // The ellipse inscribed in the box; right and bottom lie outside it.
    void Ellipse(int left, int top, int right, int bottom) { surface_.Ellipse(pen_, brush_, left, top, right, bottom); }

private:
    DrawingSurface& surface_;
    TPen pen_;
    TBrush brush_;
    int x_ = 0, y_ = 0;
};
