// The look of labels, buttons, edit boxes and memos: a classic 3-D desktop style.
#include "control_look.h"

#include <algorithm>

namespace {

constexpr int kBorder = 2;  // width of a sunken or raised edge
constexpr int kMargin = 2;  // space between an edit control's edge and its text

struct EdgeColors {
    TColor outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
};
constexpr EdgeColors kRaised{clBtnHighlight, clBlack, clBtnFace, clBtnShadow};
constexpr EdgeColors kSunken{clBtnShadow, clBtnHighlight, clBlack, clBtnFace};

void Frame(ControlPainter& painter, int x, int y, int width, int height, TColor topLeft, TColor bottomRight) {
    painter.Fill(topLeft, x, y, width, 1);
    painter.Fill(topLeft, x, y, 1, height);
    painter.Fill(bottomRight, x, y + height - 1, width, 1);
    painter.Fill(bottomRight, x + width - 1, y, 1, height);
}

// A 3-D edge two pixels wide around the whole control.
void Edge(ControlPainter& painter, int width, int height, const EdgeColors& colors) {
    Frame(painter, 0, 0, width, height, colors.outerTopLeft, colors.outerBottomRight);
    Frame(painter, 1, 1, width - 2, height - 2, colors.innerTopLeft, colors.innerBottomRight);
}

int RowHeight(ControlPainter& painter, const TFont& font) { return painter.Ascent(font) + painter.Descent(font); }

// Disabled text is drawn embossed: white, and grey one pixel up and to the left of it.
void DisabledText(ControlPainter& painter, const TFont& font, int x, int top, std::string_view text) {
    painter.Text(font, clBtnHighlight, x + 1, top + 1, text);
    painter.Text(font, clGrayText, x, top, text);
}

}  // namespace

// The label's box is its text's advance by the font's full height, widened to any ink that
// reaches past it (a glyph hanging left of the origin, a stroke below the descent).
TRect LabelBounds(ControlPainter& painter, const TControl& label) {
    const TextExtents ink = painter.Measure(label.Font, label.Caption());
    const int ascent = painter.Ascent(label.Font);
    const int left = std::min(0, -ink.x), right = std::max(ink.advance, ink.width - ink.x);
    const int top = std::min(0, ascent - ink.y), bottom = std::max(ascent + painter.Descent(label.Font), ascent - ink.y + ink.height);
    return {label.Left + left, label.Top + top, label.Left + right, label.Top + bottom};
}

void PaintLabel(ControlPainter& painter, const TControl& label, TColor background, const TRect& erase) {
    painter.Fill(background, erase.Left, erase.Top, erase.Right - erase.Left, erase.Bottom - erase.Top);
    painter.Text(label.Font, label.Font.Color, label.Left, label.Top, label.Caption());
}

void PaintButton(ControlPainter& painter, const TControl& button) {
    painter.Fill(clBtnFace, 0, 0, button.Width, button.Height);
    Edge(painter, button.Width, button.Height, kRaised);
    const int x = (button.Width - painter.Measure(button.Font, button.Caption()).advance) / 2;
    const int top = (button.Height - RowHeight(painter, button.Font)) / 2;
    if (button.Enabled)
        painter.Text(button.Font, button.Font.Color, x, top, button.Caption());
    else
        DisabledText(painter, button.Font, x, top, button.Caption());
}

void PaintEdit(ControlPainter& painter, const TControl& edit) {
    painter.Fill(edit.Enabled ? clWhite : clBtnFace, 0, 0, edit.Width, edit.Height);
    Edge(painter, edit.Width, edit.Height, kSunken);
    painter.Text(edit.Font, edit.Enabled ? edit.Font.Color : clGrayText, kBorder + kMargin, kBorder + 1, edit.Caption());
}

MemoBox MemoBoxOf(ControlPainter& painter, const TMemo& memo) {
    const int rowHeight = RowHeight(painter, memo.Font);
    return {.textLeft = kBorder + kMargin,
            .textWidth = memo.Width - 2 * (kBorder + kMargin),
            .top = kBorder,
            .rowHeight = rowHeight,
            .rows = std::max(1, (memo.Height - 2 * kBorder) / rowHeight),
            .insideLeft = kBorder,
            .insideRight = memo.Width - kBorder,
            .insideBottom = memo.Height - kBorder,
            .background = memo.Enabled ? clWhite : clBtnFace,
            .color = memo.Enabled ? memo.Font.Color : clGrayText};
}

std::vector<std::string_view> PaintMemo(ControlPainter& painter, const TMemo& memo) {
    const MemoBox box = MemoBoxOf(painter, memo);
    painter.Fill(box.background, 0, 0, memo.Width, memo.Height);
    Edge(painter, memo.Width, memo.Height, kSunken);
    std::vector<std::string_view> rows = MemoRows(*memo.Lines, painter.Widths(memo.Font), box.textWidth, box.rows);
    int top = box.top;
    for (std::string_view row : rows) {
        painter.Text(memo.Font, box.color, box.textLeft, top, row);
        top += box.rowHeight;
    }
    return rows;
}

void PaintMemoRow(ControlPainter& painter, const TMemo& memo, const MemoBox& box, int place, std::string_view row) {
    const int top = box.top + place * box.rowHeight;
    painter.Fill(box.background, box.insideLeft, top, box.insideRight - box.insideLeft, box.rowHeight);
    painter.Text(memo.Font, box.color, box.textLeft, top, row);
}
