// The rows a memo shows: its newest entries, split at their line ends and wrapped at its width.
#pragma once

#include "memo_lines.h"

#include <array>
#include <string_view>
#include <vector>

// The advance of each character of a font, indexed by the value of the character's first byte.
using CharWidths = std::array<int, 256>;

// The newest rows of `lines` (of its entries from `firstEntry` on), at most `visibleRows` of
// them, the newest last. An entry is split at each line feed (dropping a carriage return just
// before one or at its end), and each part is wrapped into rows no wider than `width`: after the
// last space that fits, or inside a word that does not fit a row; a row holds at least one
// character. A character is a byte with the UTF-8 continuation bytes that follow it, so that a
// row never ends inside one. Only the newest entries that can fill the rows are laid out, and the
// rows are views into the entries' text.
std::vector<std::string_view> MemoRows(const TMemoLines& lines, const CharWidths& widths, int width, int visibleRows,
                                       int firstEntry = 0);
