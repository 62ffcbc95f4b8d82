// How much of a picture is enlarged pixels: among the 2×2 blocks (at even coordinates) that hold
// anything but the background, the share whose four pixels are one colour. A picture drawn at 1×
// and doubled has every such block uniform; text rendered at twice the size has few.
#pragma once

#include <cstdint>

struct BlockCount {
    int uniform = 0, inked = 0;
    double Share() const { return inked ? double(uniform) / inked : 0; }
};

// pixel(x, y) gives a pixel of the rectangle (left, top, width, height) of the picture.
template <class PixelAt>
BlockCount UniformBlocks(PixelAt pixel, int left, int top, int width, int height, std::uint32_t background) {
    BlockCount count;
    for (int y = top + top % 2; y + 1 < top + height; y += 2)
        for (int x = left + left % 2; x + 1 < left + width; x += 2) {
            const std::uint32_t a = pixel(x, y), b = pixel(x + 1, y), c = pixel(x, y + 1), d = pixel(x + 1, y + 1);
            if (a == background && b == background && c == background && d == background) continue;
            ++count.inked;
            count.uniform += a == b && a == c && a == d;
        }
    return count;
}
