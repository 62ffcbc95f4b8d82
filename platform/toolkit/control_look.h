// How labels, buttons, edit boxes and memos look, painted through a driver's painter: a classic
// 3-D desktop style, the same pixels whichever driver paints it.
#pragma once

#include <string_view>
#include <vector>

#include "controls.h"
#include "form_controls.h"
#include "graphics.h"
#include "memo_layout.h"

// Where a text's ink lies relative to its origin on the baseline, and its advance, as Xft's
// XGlyphInfo says: x is how far the ink starts left of the origin, y how far it rises above the
// baseline.
struct TextExtents {
    int x = 0, y = 0, width = 0, height = 0, advance = 0;
};

// What the look needs of a driver: fills, text and font metrics. Texts are UTF-8.
class ControlPainter {
public:
    virtual ~ControlPainter() = default;
    virtual void Fill(TColor color, int x, int y, int width, int height) = 0;
    // Draws UTF-8 text whose font's full height starts at top.
    virtual void Text(const TFont& font, TColor color, int x, int top, std::string_view text) = 0;
    virtual int Ascent(const TFont& font) = 0;
    virtual int Descent(const TFont& font) = 0;
    virtual TextExtents Measure(const TFont& font, std::string_view text) = 0;
    // The advance of each character by its first byte, for wrapping a memo's rows.
    virtual const CharWidths& Widths(const TFont& font) = 0;
    // Moves what the rectangle shows `distance` up within it; its bottom `distance` keeps what it
    // held. False, moving nothing, where the painter cannot move it all alike (part of it lies
    // outside what the painter may paint, or its edges round apart at a fractional scale).
    virtual bool ScrollUp(int x, int y, int width, int height, int distance) = 0;
    // Whether the surface's pixels are other than the layout's units: then text is rendered at
    // its font's scaled size, by that font's own advances.
    virtual bool Scaled() const = 0;
};

// The bounds a label takes for its text: it sizes itself to the text.
TRect LabelBounds(ControlPainter& painter, const TControl& label);
// Paints an opaque label on the form: its background over `erase` (its old and new bounds), then
// its text.
void PaintLabel(ControlPainter& painter, const TControl& label, TColor background, const TRect& erase);
// The other controls are painted whole, with (0, 0) at the control's top left corner.
void PaintButton(ControlPainter& painter, const TControl& button);
void PaintEdit(ControlPainter& painter, const TControl& edit);
// Where a memo's rows stand, with (0, 0) at the memo's top left corner: the text's left edge, the
// width it wraps at, the first row's top, the rows' height and how many the memo shows; the
// inside of its edge, whose background the rows stand on; and the colours.
struct MemoBox {
    int textLeft, textWidth, top, rowHeight, rows;
    int insideLeft, insideRight, insideBottom;
    TColor background, color;
};
MemoBox MemoBoxOf(ControlPainter& painter, const TMemo& memo);
// Paints the memo whole: it shows its newest lines, wrapped at its right edge. Returns its rows
// as shown, top to bottom (views into its lines).
std::vector<std::string_view> PaintMemo(ControlPainter& painter, const TMemo& memo);
// Paints one row at its place (0 at the top) on its background, across the memo's inside.
void PaintMemoRow(ControlPainter& painter, const TMemo& memo, const MemoBox& box, int place, std::string_view row);
