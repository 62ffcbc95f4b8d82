// A memo's picture brought up to date: its rows scrolled and the new ones drawn below them, or
// painted whole where that would not give the same pixels.
#include "memo_view.h"

#include "memo_layout.h"

#include <algorithm>

namespace {

constexpr char kFirstPrintable = ' ', kLastPrintable = '~';

}  // namespace

void MemoView::Paint(ControlPainter& painter, const TMemo& memo) {
    const TMemoLines& lines = *memo.Lines;
    if (painted_ == lines.Added()) return;
    const MemoBox box = MemoBoxOf(painter, memo);
    // Entries that went from the store unpainted came with more rows than the memo shows.
    if (!painted_ || !movable_ || lines.Added() - *painted_ > lines.Count()) return PaintWhole(painter, memo, box);
    const int firstNew = lines.Count() - static_cast<int>(lines.Added() - *painted_);
    const std::vector<std::string_view> rows = MemoRows(lines, painter.Widths(memo.Font), box.textWidth, box.rows, firstNew);
    const int added = static_cast<int>(rows.size());
    // Rows that fill the memo, or that would spill out of their places, are painted whole.
    if (added >= box.rows || !StayInPlace(painter, memo, box, rows)) return PaintWhole(painter, memo, box);
    const int scroll = std::max(0, shown_ + added - box.rows);
    if (scroll > 0) {
        const int height = shown_ * box.rowHeight;
        if (!painter.ScrollUp(box.insideLeft, box.top, box.insideRight - box.insideLeft, height, scroll * box.rowHeight))
            return PaintWhole(painter, memo, box);
        shown_ -= scroll;
    }
    for (std::string_view row : rows) PaintMemoRow(painter, memo, box, shown_++, row);
    painted_ = lines.Added();
}

void MemoView::PaintWhole(ControlPainter& painter, const TMemo& memo, const MemoBox& box) {
    const std::vector<std::string_view> rows = PaintMemo(painter, memo);
    shown_ = static_cast<int>(rows.size());
    movable_ = StayInPlace(painter, memo, box, rows);
    painted_ = memo.Lines->Added();
}

const MemoView::AsciiInk& MemoView::Ascii(ControlPainter& painter, const TFont& font) {
    if (!ascii_) {
        ascii_.emplace();
        for (int i = kFirstPrintable; i <= kLastPrintable; ++i) {
            const char character = static_cast<char>(i);
            const TextExtents ink = painter.Measure(font, {&character, 1});
            if (ink.width <= 0 || ink.height <= 0) continue;
            ascii_->left = std::min(ascii_->left, -ink.x);
            ascii_->overhang = std::max(ascii_->overhang, ink.width - ink.x - ink.advance);
            ascii_->above = std::max(ascii_->above, ink.y);
            ascii_->below = std::max(ascii_->below, ink.height - ink.y);
        }
    }
    return *ascii_;
}

bool MemoView::StayInPlace(ControlPainter& painter, const TMemo& memo, const MemoBox& box, const std::vector<std::string_view>& rows) {
    // Rows that reach past the inside's bottom edge have no place of their own.
    if (box.top + box.rows * box.rowHeight > box.insideBottom) return false;
    const int ascent = painter.Ascent(memo.Font);
    const CharWidths& widths = painter.Widths(memo.Font);
    const auto inside = [&](int left, int right, int top, int bottom) {
        return left >= box.insideLeft && right <= box.insideRight && top >= 0 && bottom <= box.rowHeight;
    };
    for (std::string_view row : rows) {
        // A row of printable ASCII at the font's own size advances by its characters' own
        // advances, and its ink stays within theirs.
        if (!painter.Scaled() && std::all_of(row.begin(), row.end(), [](char c) { return c >= kFirstPrintable && c <= kLastPrintable; })) {
            const AsciiInk& ink = Ascii(painter, memo.Font);
            int advance = 0;
            for (char c : row) advance += widths[static_cast<unsigned char>(c)];
            if (!inside(box.textLeft + ink.left, box.textLeft + advance + ink.overhang, ascent - ink.above, ascent + ink.below)) return false;
            continue;
        }
        const TextExtents ink = painter.Measure(memo.Font, row);
        if (ink.width > 0 && ink.height > 0 &&
            !inside(box.textLeft - ink.x, box.textLeft - ink.x + ink.width, ascent - ink.y, ascent - ink.y + ink.height))
            return false;
    }
    return true;
}
