// Buffers in shared memory, reused once released and brought up to date with only what changed.
#include "shm_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

ShmBuffer::ShmBuffer(wl_shm* shm, int width, int height)
    : width_(width), height_(height), size_(static_cast<std::size_t>(width) * height * 4) {
    int fd = memfd_create("mistrel-buffer", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size_)) != 0) {
        if (fd >= 0) close(fd);
        throw std::runtime_error("cannot make a buffer for the window");
    }
    void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        throw std::runtime_error("cannot map a buffer for the window");
    }
    pixels_ = static_cast<std::uint32_t*>(memory);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size_));
    buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    static const wl_buffer_listener listener = {Release};
    wl_buffer_add_listener(buffer_, &listener, this);
    // A new buffer holds nothing of the canvas yet.
    stale.push_back(Whole());
}

ShmBuffer::~ShmBuffer() {
    wl_buffer_destroy(buffer_);
    munmap(pixels_, size_);
}

void ShmBuffer::Release(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy_ = false; }

void ShmBuffer::Copy(const PixelCanvas& canvas, const PixelRect& rect) {
    constexpr std::uint32_t kOpaque = 0xFF000000;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const std::uint32_t* from = canvas.Row(y) + rect.x;
        std::transform(from, from + rect.width, pixels_ + static_cast<std::size_t>(y) * width_ + rect.x,
                       [](std::uint32_t pixel) { return pixel | kOpaque; });
    }
}

ShmBuffer& ShmBuffers::Take(const PixelCanvas& canvas) {
    std::erase_if(buffers_, [&](const auto& buffer) {
        return !buffer->Busy() && (buffer->Width() != canvas.Width() || buffer->Height() != canvas.Height());
    });
    auto free = std::find_if(buffers_.begin(), buffers_.end(), [&](const auto& buffer) {
        return !buffer->Busy() && buffer->Width() == canvas.Width() && buffer->Height() == canvas.Height();
    });
    if (free == buffers_.end()) free = buffers_.insert(buffers_.end(), std::make_unique<ShmBuffer>(shm_, canvas.Width(), canvas.Height()));
    ShmBuffer& buffer = **free;
    for (const auto& rect : buffer.stale) buffer.Copy(canvas, rect);
    buffer.stale.clear();
    return buffer;
}

void ShmBuffers::Changed(const PixelCanvas& canvas, const std::vector<PixelRect>& damage) {
    for (auto& buffer : buffers_) {
        if (buffer->Width() != canvas.Width() || buffer->Height() != canvas.Height()) {
            buffer->stale = {buffer->Whole()};
            continue;
        }
        buffer->stale.insert(buffer->stale.end(), damage.begin(), damage.end());
        // A buffer the compositor holds for long (a hidden window) gathers one box, not a list.
        if (buffer->stale.size() > kMostRects) buffer->stale = {Bounds(buffer->stale)};
    }
}
