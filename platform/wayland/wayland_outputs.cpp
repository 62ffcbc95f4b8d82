// Binding the outputs and keeping their scales.
#include "wayland_outputs.h"

#include <algorithm>

namespace {

// The oldest wl_output with a scale, and the newest this code speaks (release).
constexpr std::uint32_t kOldestOutput = 2, kNewestOutput = 3;

}  // namespace

void WaylandOutputs::Clear() {
    for (auto& [name, output] : outputs_) wl_output_destroy(output.output);
    outputs_.clear();
}

void WaylandOutputs::Add(wl_registry* registry, std::uint32_t name, std::uint32_t version) {
    if (version < kOldestOutput) return;
    static const wl_output_listener listener = {
        .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {},
        .mode = [](void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {},
        .done = Done,
        .scale = Scale,
        .name = [](void*, wl_output*, const char*) {},
        .description = [](void*, wl_output*, const char*) {},
    };
    auto* bound = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, kNewestOutput)));
    Output& output = outputs_[name] = {this, name, bound};
    wl_output_add_listener(bound, &listener, &output);
}

void WaylandOutputs::Remove(std::uint32_t name) {
    const auto found = outputs_.find(name);
    if (found == outputs_.end()) return;
    if (wl_output_get_version(found->second.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) wl_output_release(found->second.output);
    else wl_output_destroy(found->second.output);
    outputs_.erase(found);
    Changed();
}

// A follower's call may end another's following: the calls go to a copy.
void WaylandOutputs::Changed() const {
    const auto followers = followers_;
    for (const auto& [follower, changed] : followers) changed();
}

std::uint32_t WaylandOutputs::NameOf(wl_output* output) const {
    for (const auto& [name, known] : outputs_)
        if (known.output == output) return name;
    return 0;
}

int WaylandOutputs::ScaleOf(std::uint32_t name) const {
    const auto found = outputs_.find(name);
    return found == outputs_.end() ? 0 : found->second.scale;
}

int WaylandOutputs::LargestScale() const {
    int largest = 1;
    for (const auto& [name, output] : outputs_) largest = std::max(largest, output.scale);
    return largest;
}

void WaylandOutputs::Scale(void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->pendingScale = std::max(1, factor); }

// An output's properties change together: the scale counts once the compositor says they are done.
void WaylandOutputs::Done(void* data, wl_output*) {
    auto& output = *static_cast<Output*>(data);
    if (output.scale == output.pendingScale) return;
    output.scale = output.pendingScale;
    output.owner->Changed();
}
