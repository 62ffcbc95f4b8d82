// Laying out a memo's newest rows: word wrap over a flat table of character widths.
#include "memo_layout.h"

#include <algorithm>

namespace {

// Where the character that starts at `at` ends: after its UTF-8 continuation bytes.
std::size_t CharacterEnd(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return end;
}

// Where the row that starts at `start` ends: as many characters as fit, at least one, then
// back to just after the last space when the row would end inside a word.
std::size_t RowEnd(std::string_view paragraph, std::size_t start, const CharWidths& widths, int width) {
    std::size_t end = start, lastSpace = std::string_view::npos;
    int used = 0;
    for (; end < paragraph.size(); end = CharacterEnd(paragraph, end)) {
        int advance = widths[static_cast<unsigned char>(paragraph[end])];
        if (used + advance > width && end > start) break;
        used += advance;
        if (paragraph[end] == ' ') lastSpace = end;
    }
    if (end < paragraph.size() && lastSpace != std::string_view::npos && lastSpace > start) end = lastSpace + 1;
    return end;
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
    // Newest entry first; each entry's rows go in backwards, and the whole is turned round at the end.
    std::vector<std::string_view> rows, entryRows;
    for (int entry = lines.Count() - 1; entry >= std::max(0, firstEntry) && rows.size() < wanted; --entry) {
        entryRows.clear();
        AddEntryRows(lines[entry], widths, width, entryRows);
        rows.insert(rows.end(), entryRows.rbegin(), entryRows.rend());
    }
    if (rows.size() > wanted) rows.resize(wanted);
    std::reverse(rows.begin(), rows.end());
    return rows;
}
