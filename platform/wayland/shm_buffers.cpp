// Buffers in shared memory, reused once released and brought up to date with only what changed.
#include "shm_buffers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "system.h"

namespace {

// wl_shm takes a pool's size as a signed 32-bit number.
constexpr std::size_t kLargestPool = std::numeric_limits<std::int32_t>::max();

// A number of bytes as messages give it: 960,448.
std::string Grouped(std::size_t number) {
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

[[noreturn]] void CannotMake(std::size_t size, int error) {
    throw Exception("cannot make a " + Grouped(size) + "-byte buffer for the window: " + std::strerror(error));
}

// A memory file of size bytes, its memory reserved now, so that memory that cannot be had (a
// limit on the process's memory or its files' size) fails here rather than as SIGBUS at a later
// write; sealed against shrinking, so that the compositor's mapping of it stays whole.
int MemoryFile(std::size_t size) {
    const int fd = memfd_create("mistrel-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) CannotMake(size, errno);
    int error = posix_fallocate(fd, 0, static_cast<off_t>(size));
    if (error == 0 && fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK) != 0) error = errno;
    if (error != 0) {
        close(fd);
        CannotMake(size, error);
    }
    return fd;
}

bool Contains(const PixelRect& outer, const PixelRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

ShmBuffer::ShmBuffer(wl_shm* shm, int width, int height)
    : width_(width), height_(height), size_(static_cast<std::size_t>(width) * height * 4) {
    if (size_ > kLargestPool)
        throw Exception("a window of " + Grouped(width) + " x " + Grouped(height) + " pixels needs a " + Grouped(size_) +
                        "-byte buffer, larger than the compositor takes (" + Grouped(kLargestPool) + " bytes at most)");
    const int fd = MemoryFile(size_);
    void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        const int error = errno;
        close(fd);
        CannotMake(size_, error);
    }
    pixels_ = static_cast<std::uint32_t*>(memory);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size_));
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
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const std::uint32_t* from = canvas.Row(y) + rect.x;
        std::copy_n(from, rect.width, pixels_ + static_cast<std::size_t>(y) * width_ + rect.x);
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
        // The memo's rows move at every paint: its rectangle, of the last paint and this one, is
        // copied once.
        for (const PixelRect& rect : damage) {
            if (std::any_of(buffer->stale.begin(), buffer->stale.end(), [&](const PixelRect& held) { return Contains(held, rect); })) continue;
            std::erase_if(buffer->stale, [&](const PixelRect& held) { return Contains(rect, held); });
            buffer->stale.push_back(rect);
        }
        // A buffer the compositor holds for long (a hidden window) gathers one box, not a list.
        if (buffer->stale.size() > kMostRects) buffer->stale = {Bounds(buffer->stale)};
    }
}
