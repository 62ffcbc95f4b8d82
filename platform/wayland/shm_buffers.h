// The window's wl_shm buffers: each a mapped memory file the compositor reads, its pixels the
// canvas's, which are opaque (ARGB8888: weston 10 showed XRGB8888 buffers black). A buffer is
// drawn into only while the compositor has released it; new ones are made only when every
// buffer is held, so that two are enough while the compositor keeps up. A buffer only ever
// holds rectangles of its own size to copy, whatever sizes the window goes through.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "pixel_canvas.h"

class ShmBuffer {
public:
    // Throws an Exception that says why when the compositor cannot take a buffer of this size
    // (nothing is sent then) or its memory cannot be had.
    ShmBuffer(wl_shm* shm, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* Buffer() const { return buffer_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelRect Whole() const { return {0, 0, width_, height_}; }
    bool Busy() const { return busy_; }
    void Attached() { busy_ = true; }

    // The colour at (x, y), as the canvas holds it.
    std::uint32_t Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x] & 0xFFFFFF; }
    // Copies rectangles of the canvas, which is of this buffer's size.
    void Copy(const PixelCanvas& canvas, const PixelRect& rect);
    // What the canvas changed that this buffer does not show yet.
    std::vector<PixelRect> stale;

private:
    static void Release(void* data, wl_buffer*);

    int width_, height_;
    std::uint32_t* pixels_ = nullptr;
    std::size_t size_ = 0;
    wl_buffer* buffer_ = nullptr;
    bool busy_ = false;
};

class ShmBuffers {
public:
    explicit ShmBuffers(wl_shm* shm) : shm_(shm) {}

    // A released buffer of the canvas's size holding the canvas's picture, whatever it showed
    // before; buffers of another size are dropped once released.
    ShmBuffer& Take(const PixelCanvas& canvas);
    // The canvas changed within these rectangles: every buffer of its size has them to copy. A
    // buffer of another size shows an earlier canvas: all of it is to copy, should the window
    // return to its size.
    void Changed(const PixelCanvas& canvas, const std::vector<PixelRect>& damage);
    std::size_t Count() const { return buffers_.size(); }

private:
    wl_shm* shm_;
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
};
