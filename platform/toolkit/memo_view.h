// What a memo shows on its driver's surface, kept from paint to paint, so that a paint moves up
// the rows that only scroll and draws only the rows of the entries added since the last one:
// the same picture as painting the memo whole, for a cost that does not grow with its size.
#pragma once

#include "control_look.h"

#include <optional>
#include <string_view>
#include <vector>

class MemoView {
public:
    // The surface no longer shows what was painted (it is new, or was exposed): the next paint
    // paints the memo whole.
    void Lost() { painted_.reset(); }
    // Brings the surface up to the memo's lines.
    void Paint(ControlPainter& painter, const TMemo& memo);

private:
    // How far the printable ASCII characters' ink reaches from their pen position, advance and
    // baseline: a row of them stays within these, wherever it stands.
    struct AsciiInk {
        int left = 0, overhang = 0;  // left of the pen (negative: to its left), beyond the advance
        int above = 0, below = 0;    // above the baseline, below it
    };
    void PaintWhole(ControlPainter& painter, const TMemo& memo, const MemoBox& box);
    // The memo's font's, measured at the first need.
    const AsciiInk& Ascii(ControlPainter& painter, const TFont& font);
    // Whether the rows' ink stays within their places: across the memo's inside, and down within
    // each row's own height; then moving a row moves all that it painted.
    bool StayInPlace(ControlPainter& painter, const TMemo& memo, const MemoBox& box, const std::vector<std::string_view>& rows);

    std::optional<long long> painted_;  // the memo's count of entries ever added, when last painted
    int shown_ = 0;                     // the rows shown, from the top
    bool movable_ = false;              // every row shown stays within its place
    std::optional<AsciiInk> ascii_;
};
