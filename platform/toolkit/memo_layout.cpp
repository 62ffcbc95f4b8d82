// Laying out a memo's newest rows: word wrap over a flat table of character widths.
#include "memo_layout.h"

#include <algorithm>

namespace {

// Where the row that starts at `start` ends: as many characters as fit, at least one, then
// back to just after the last space when the row would end inside a word. A character is a byte
// with the UTF-8 continuation bytes that follow it; the row's first byte starts one whatever it is.
std::size_t RowEnd(std::string_view paragraph, std::size_t start, const CharWidths& widths, int width) {
    if (start == paragraph.size()) return start;
    int used = widths[static_cast<unsigned char>(paragraph[start])];
    std::size_t end = start + 1;
    for (; end < paragraph.size(); ++end) {
        const auto byte = static_cast<unsigned char>(paragraph[end]);
        if ((byte & 0xC0) == 0x80) continue;
        used += widths[byte];
        if (used > width) break;
    }
    if (end == paragraph.size()) return end;
    const std::size_t lastSpace = paragraph.substr(start + 1, end - start - 1).rfind(' ');
    return lastSpace == std::string_view::npos ? end : start + 1 + lastSpace + 1;
}

// Appends the rows of one entry, in order; an empty part is one empty row.
void AddEntryRows(std::string_view entry, const CharWidths& widths, int width, std::vector<std::string_view>& rows) {
    std::size_t start = 0;
    while (true) {
        std::size_t lineEnd = entry.find('\n', start);
        std::string_view paragraph = entry.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
        if (paragraph.ends_with('\r')) paragraph.remove_suffix(1);
        std::size_t rowStart = 0;
        do {
            std::size_t rowEnd = RowEnd(paragraph, rowStart, widths, width);
            rows.push_back(paragraph.substr(rowStart, rowEnd - rowStart));
            rowStart = rowEnd;
        } while (rowStart < paragraph.size());
        if (lineEnd == std::string_view::npos) return;
        start = lineEnd + 1;
    }
}

}  // namespace

std::vector<std::string_view> MemoRows(const TMemoLines& lines, const CharWidths& widths, int width, int visibleRows, int firstEntry) {
    const auto wanted = static_cast<std::size_t>(std::max(0, visibleRows));
    // Newest entry first; each entry's rows are turned round once added, and the whole at the end.
    std::vector<std::string_view> rows;
    rows.reserve(wanted);
    for (int entry = lines.Count() - 1; entry >= std::max(0, firstEntry) && rows.size() < wanted; --entry) {
        const std::size_t added = rows.size();
        AddEntryRows(lines[entry], widths, width, rows);
        std::reverse(rows.begin() + static_cast<std::ptrdiff_t>(added), rows.end());
    }
    if (rows.size() > wanted) rows.resize(wanted);
    std::reverse(rows.begin(), rows.end());
    return rows;
}
