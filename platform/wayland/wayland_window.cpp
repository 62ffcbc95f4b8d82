// The window's frame, size and content, committed once a frame at most.
#include "wayland_window.h"

#include <algorithm>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"

namespace {

// The desktop entry's id, which desktops match the window's app id against.
constexpr const char* kAppId = "org.mistrel.Mistrel";

}  // namespace

// The canvas starts at the asked size with the default scale. Output changes rerun FollowOutputs
// until the destructor's Unfollow.
WaylandWindow::WaylandWindow(WaylandDisplay& display, const std::string& title, int width, int height, TColor background)
    : display_(display),
      background_(background),
      width_(width),
      height_(height),
      surface_(wl_compositor_create_surface(display.compositor)),
      canvas_(std::make_unique<PixelCanvas>(width, height, background)),
      buffers_(display.shm) {
    // Built once; the callbacks not set here stay zero.
    static libdecor_frame_interface frameInterface = [] {
        libdecor_frame_interface callbacks{};
        callbacks.configure = Configure, callbacks.close = Close, callbacks.commit = Commit;
        return callbacks;
    }();
    static const wl_surface_listener surfaceListener = {.enter = Enter, .leave = Leave};
    wl_surface_add_listener(surface_, &surfaceListener, this);
    display.outputs.Follow(this, [this] { FollowOutputs(); });
    // Both objects are created together or not at all, which keeps fractionalScale_ and viewport_
    // both set or both null.
    if (display.fractionalScales && display.viewporter) {
        static const wp_fractional_scale_v1_listener scaleListener = {.preferred_scale = PreferredScale};
        fractionalScale_ = wp_fractional_scale_manager_v1_get_fractional_scale(display.fractionalScales, surface_);
        wp_fractional_scale_v1_add_listener(fractionalScale_, &scaleListener, this);
        viewport_ = wp_viewporter_get_viewport(display.viewporter, surface_);
    }
    // Title and app id are set before the frame is mapped. Present does nothing until the first
    // Configure sets configured_.
    frame_ = libdecor_decorate(display.frames, surface_, &frameInterface, this);
    libdecor_frame_set_title(frame_, title.c_str());
    libdecor_frame_set_app_id(frame_, kAppId);
    libdecor_frame_map(frame_);
}

// Unfollow comes first, so the outputs never call back into a dead window. A pending frame
// callback is destroyed, so FrameDone cannot fire on it. The frame, viewport and fractional scale
// go before the surface they were made for.
WaylandWindow::~WaylandWindow() {
    display_.outputs.Unfollow(this);
    if (frameCallback_) wl_callback_destroy(frameCallback_);
    libdecor_frame_unref(frame_);
    if (viewport_) wp_viewport_destroy(viewport_);
    if (fractionalScale_) wp_fractional_scale_v1_destroy(fractionalScale_);
    wl_surface_destroy(surface_);
}

// For example, a configure giving 0×0 keeps width_ and height_. One giving 1024×768 while the
// canvas is 800×600 makes a new plain canvas at the current scale and calls onResize.
void WaylandWindow::Configure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    auto& self = *static_cast<WaylandWindow*>(data);
    int width = 0, height = 0;
    // No size from the compositor: the window's own.
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height) || width <= 0 || height <= 0)
        width = self.width_, height = self.height_;
    libdecor_state* state = libdecor_state_new(width, height);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    const bool resized = width != self.canvas_->Width() || height != self.canvas_->Height();
    self.width_ = width, self.height_ = height;
    self.configured_ = true;
    if (resized) {
        self.canvas_ = std::make_unique<PixelCanvas>(width, height, self.background_, self.scale_);
        if (self.onResize) self.onResize();
    }
    // The new state takes effect with the next commit, which must come even with nothing new.
    if (self.frameCallback_) {
        wl_callback_destroy(self.frameCallback_);
        self.frameCallback_ = nullptr;
    }
    self.wholeStale_ = true;
}

void WaylandWindow::Close(libdecor_frame*, void* data) {
    auto& self = *static_cast<WaylandWindow*>(data);
    if (self.onClose) self.onClose();
}

// The frame library asks for the surface to be committed, for example after it changes its own
// decorations.
void WaylandWindow::Commit(libdecor_frame*, void* data) { wl_surface_commit(static_cast<WaylandWindow*>(data)->surface_); }

void WaylandWindow::FrameDone(void* data, wl_callback* callback, uint32_t) {
    auto& self = *static_cast<WaylandWindow*>(data);
    wl_callback_destroy(callback);
    self.frameCallback_ = nullptr;
    // presentDue_ records whether changes piled up while the callback was outstanding.
    self.presentDue_ = self.Unpresented();
}

void WaylandWindow::Enter(void* data, wl_surface*, wl_output* output) {
    auto& self = *static_cast<WaylandWindow*>(data);
    // An output NameOf does not know, which gives 0, is not recorded.
    if (const std::uint32_t name = self.display_.outputs.NameOf(output)) self.outputs_.push_back(name);
    self.FollowOutputs();
}

// Zeros are never stored, so an unknown output erases nothing.
void WaylandWindow::Leave(void* data, wl_surface*, wl_output* output) {
    auto& self = *static_cast<WaylandWindow*>(data);
    std::erase(self.outputs_, self.display_.outputs.NameOf(output));
    self.FollowOutputs();
}

// The compositor's scale for the surface, in 120ths; one below 1 is drawn at 1 and made smaller
// by the viewport.
void WaylandWindow::PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    // The scale comes in 120ths, so 180 means 1.5. Anything above kMost is clamped to it.
    static_cast<WaylandWindow*>(data)->TakeScale(SurfaceScale::In120ths(static_cast<int>(std::min<uint32_t>(scale, SurfaceScale::kMost))));
}

// For example, outputs at scales 1 and 2 give 2 × kOne. No outputs gives max(0, 1), which is 1 ×
// kOne.
void WaylandWindow::FollowOutputs() {
    if (fractionalScale_) return;
    int largest = 0;
    for (std::uint32_t name : outputs_) largest = std::max(largest, display_.outputs.ScaleOf(name));
    TakeScale(SurfaceScale::In120ths(std::max(largest, 1) * SurfaceScale::kOne));
}

void WaylandWindow::TakeScale(SurfaceScale scale) {
    // An unchanged scale keeps the canvas and its damage as they are.
    if (scale == scale_) return;
    scale_ = scale;
    // The new canvas keeps the old picture at the new scale, and the whole surface is redrawn at
    // the next Present.
    canvas_ = std::make_unique<PixelCanvas>(*canvas_, scale);
    wholeStale_ = true;
    if (onResize) onResize();
}

bool WaylandWindow::Unpresented() const { return wholeStale_ || !canvas_->Damage().empty(); }

// Damage is taken even when the whole surface is stale, so it does not carry over. Empty damage
// returns without a commit or frame callback, with presentDue_ already cleared.
bool WaylandWindow::Present() {
    if (!MayPresent()) return false;
    presentDue_ = false;
    std::vector<PixelRect> damage = canvas_->TakeDamage();
    if (wholeStale_) damage = {{0, 0, canvas_->Width(), canvas_->Height()}};
    if (damage.empty()) return false;
    buffers_.Changed(*canvas_, damage);
    ShmBuffer& buffer = buffers_.Take(*canvas_);
    if (viewport_) {
        // The buffer's pixels are the scale's own, at buffer scale 1; the viewport shows them at
        // the window's size.
        if (told_.destinationWidth != width_ || told_.destinationHeight != height_) {
            wp_viewport_set_destination(viewport_, width_, height_);
            told_.destinationWidth = width_, told_.destinationHeight = height_;
        }
    } else if (const int bufferScale = scale_.Value() / SurfaceScale::kOne; bufferScale != told_.bufferScale) {
        wl_surface_set_buffer_scale(surface_, bufferScale);
        told_.bufferScale = bufferScale;
    }
    told_.bufferWidth = buffer.Width(), told_.bufferHeight = buffer.Height();
    wl_surface_attach(surface_, buffer.Buffer(), 0, 0);
    buffer.Attached();
    for (const auto& rect : damage) wl_surface_damage_buffer(surface_, rect.x, rect.y, rect.width, rect.height);
    static const wl_callback_listener listener = {FrameDone};
    // The callback is asked for before the commit, so it belongs to this frame; until it arrives,
    // MayPresent is false.
    frameCallback_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frameCallback_, &listener, this);
    wl_surface_commit(surface_);
    wholeStale_ = false;
    return true;
}
