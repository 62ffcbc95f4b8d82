// A top-level Wayland window whose content is a canvas in memory: its frame from the frame
// library, titled, with the desktop entry's id as its app id, of the size the compositor gives
// it (the asked size where it leaves that to the window). Where the compositor offers fractional
// scales and viewports, the window draws at the scale the compositor prefers for its surface (1
// before it says), its buffer that scale's pixels at buffer scale 1, shown by a viewport at the
// window's size; elsewhere at the largest scale of the outputs it is on (1 before it is on any),
// with that buffer scale. What the canvas changed reaches the compositor at the next
// Present: only the changed rectangles, copied into a released buffer, and at most one commit
// per frame callback.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pixel_canvas.h"
#include "shm_buffers.h"
#include "wayland_display.h"

struct wp_fractional_scale_v1;
struct wp_viewport;

class WaylandWindow {
public:
    WaylandWindow(WaylandDisplay& display, const std::string& title, int width, int height, TColor background);
    ~WaylandWindow();
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;

    // Makes the window transient for parent, as a dialog is for its main window.
    void SetParent(const WaylandWindow& parent) { libdecor_frame_set_parent(frame_, parent.frame_); }

    PixelCanvas& Canvas() { return *canvas_; }
    // The surface the compositor's input events name.
    wl_surface* Surface() const { return surface_; }
    // Called when the compositor gives the window a new size (the canvas is new, plain
    // background) or the window a new scale (the canvas is new, its old picture at the new
    // scale): what is not lines or ellipses is to be painted again.
    std::function<void()> onResize;
    // Called when the user closes the window.
    std::function<void()> onClose;

    // Whether a commit may go now: the window is configured and the last frame was shown.
    bool MayPresent() const { return configured_ && !frameCallback_; }
    // Whether the canvas has changes the compositor has not been given.
    bool Unpresented() const;
    // Whether the last frame's callback came with changes waiting: they are due at once.
    bool PresentDue() const { return presentDue_; }
    // Gives the compositor what changed, if MayPresent; returns whether it did.
    bool Present();
    std::size_t BufferCount() const { return buffers_.Count(); }

    // What the window last told the compositor of its buffer: the buffer's size, its scale, and
    // the viewport's destination (0 × 0 without a viewport).
    struct Told {
        int bufferWidth = 0, bufferHeight = 0, bufferScale = 1;
        int destinationWidth = 0, destinationHeight = 0;
    };
    const Told& LastTold() const { return told_; }

private:
    static void Configure(libdecor_frame*, libdecor_configuration* configuration, void* data);
    static void Close(libdecor_frame*, void* data);
    static void Commit(libdecor_frame*, void* data);
    static void FrameDone(void* data, wl_callback*, uint32_t);
    static void Enter(void* data, wl_surface*, wl_output* output);
    static void Leave(void* data, wl_surface*, wl_output* output);
    static void PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale);
    // Takes the largest scale of the outputs the surface is on, unless the compositor gives the
    // surface a fractional scale of its own.
    void FollowOutputs();
    // Draws at scale from now on, when it is another.
    void TakeScale(SurfaceScale scale);

    WaylandDisplay& display_;
    TColor background_;
    int width_, height_;  // asked for, until the compositor says otherwise
    SurfaceScale scale_;
    std::vector<std::uint32_t> outputs_;  // the names of the outputs the surface is on
    wl_surface* surface_;
    wp_fractional_scale_v1* fractionalScale_ = nullptr;  // both or neither
    wp_viewport* viewport_ = nullptr;
    Told told_;
    libdecor_frame* frame_ = nullptr;
    std::unique_ptr<PixelCanvas> canvas_;
    ShmBuffers buffers_;
    wl_callback* frameCallback_ = nullptr;
    bool configured_ = false;
    bool wholeStale_ = true;  // the surface shows nothing of the canvas yet
    bool presentDue_ = false;
};
