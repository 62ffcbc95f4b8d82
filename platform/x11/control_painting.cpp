// The look of labels, buttons, edit boxes and memos: a classic 3-D desktop style.
#include "control_painting.h"

#include "memo_layout.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr int kBorder = 2;   // width of a sunken or raised edge
constexpr int kMargin = 2;   // space between an edit control's edge and its text

void Fill(const PaintTarget& target, TColor color, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    XSetFunction(target.connection.display, target.gc, GXcopy);
    XSetForeground(target.connection.display, target.gc, target.connection.Pixel(color));
    XFillRectangle(target.connection.display, target.drawable, target.gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

struct EdgeColors {
    TColor outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
};
constexpr EdgeColors kRaised{clBtnHighlight, clBlack, clBtnFace, clBtnShadow};
constexpr EdgeColors kSunken{clBtnShadow, clBtnHighlight, clBlack, clBtnFace};

void Frame(const PaintTarget& target, int x, int y, int width, int height, TColor topLeft, TColor bottomRight) {
    Fill(target, topLeft, x, y, width, 1);
    Fill(target, topLeft, x, y, 1, height);
    Fill(target, bottomRight, x, y + height - 1, width, 1);
    Fill(target, bottomRight, x + width - 1, y, 1, height);
}

// A 3-D edge two pixels wide around the whole target.
void Edge(const PaintTarget& target, int width, int height, const EdgeColors& colors) {
    Frame(target, 0, 0, width, height, colors.outerTopLeft, colors.outerBottomRight);
    Frame(target, 1, 1, width - 2, height - 2, colors.innerTopLeft, colors.innerBottomRight);
}

// Texts are UTF-8 (what the program writes is ASCII; names the system gives may be more).
// Where a text's ink lies relative to its origin on the baseline, and its advance.
XGlyphInfo Extents(Connection& connection, XftFont* font, const String& text) {
    XGlyphInfo extents;
    XftTextExtentsUtf8(connection.display, font, reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()), &extents);
    return extents;
}

int TextWidth(Connection& connection, XftFont* font, const String& text) { return Extents(connection, font, text).xOff; }

void Text(const PaintTarget& target, XftFont* font, TColor color, int x, int top, std::string_view text) {
    XftDrawStringUtf8(target.text, target.connection.TextColor(color), font, x, top + font->ascent,
                      reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()));
}

// Disabled text is drawn embossed: white, and grey one pixel up and to the left of it.
void DisabledText(const PaintTarget& target, XftFont* font, int x, int top, const String& text) {
    Text(target, font, clBtnHighlight, x + 1, top + 1, text);
    Text(target, font, clGrayText, x, top, text);
}

}  // namespace

// The label's box is its text's advance by the font's full height, widened to any ink that
// reaches past it (a glyph hanging left of the origin, a stroke below the descent).
TRect LabelBounds(Connection& connection, const TControl& label) {
    XftFont* font = connection.Font(label.Font);
    XGlyphInfo ink = Extents(connection, font, label.Caption());
    int left = std::min(0, -ink.x), right = std::max<int>(ink.xOff, ink.width - ink.x);
    int top = std::min(0, font->ascent - ink.y), bottom = std::max(font->ascent + font->descent, font->ascent - ink.y + ink.height);
    return {label.Left + left, label.Top + top, label.Left + right, label.Top + bottom};
}

void PaintLabel(const PaintTarget& target, const TControl& label, TColor background, const TRect& erase) {
    Fill(target, background, erase.Left, erase.Top, erase.Right - erase.Left, erase.Bottom - erase.Top);
    Text(target, target.connection.Font(label.Font), label.Font.Color, label.Left, label.Top, label.Caption());
}

void PaintButton(const PaintTarget& target, const TControl& button) {
    Fill(target, clBtnFace, 0, 0, button.Width, button.Height);
    Edge(target, button.Width, button.Height, kRaised);
    XftFont* font = target.connection.Font(button.Font);
    int x = (button.Width - TextWidth(target.connection, font, button.Caption())) / 2;
    int top = (button.Height - (font->ascent + font->descent)) / 2;
    if (button.Enabled) Text(target, font, button.Font.Color, x, top, button.Caption());
    else DisabledText(target, font, x, top, button.Caption());
}

void PaintEdit(const PaintTarget& target, const TControl& edit) {
    Fill(target, edit.Enabled ? clWhite : clBtnFace, 0, 0, edit.Width, edit.Height);
    Edge(target, edit.Width, edit.Height, kSunken);
    XftFont* font = target.connection.Font(edit.Font);
    Text(target, font, edit.Enabled ? edit.Font.Color : clGrayText, kBorder + kMargin, kBorder + 1, edit.Caption());
}

void PaintMemo(const PaintTarget& target, const TMemo& memo) {
    Fill(target, memo.Enabled ? clWhite : clBtnFace, 0, 0, memo.Width, memo.Height);
    Edge(target, memo.Width, memo.Height, kSunken);
    XftFont* font = target.connection.Font(memo.Font);
    int rowHeight = font->ascent + font->descent;
    int textWidth = memo.Width - 2 * (kBorder + kMargin);
    int visible = std::max(1, (memo.Height - 2 * kBorder) / rowHeight);
    TColor color = memo.Enabled ? memo.Font.Color : clGrayText;
    int top = kBorder;
    for (std::string_view row : MemoRows(*memo.Lines, target.connection.Widths(font), textWidth, visible)) {
        Text(target, font, color, kBorder + kMargin, top, row);
        top += rowHeight;
    }
}
