// The compositor's outputs and the scale each announces (wl_output version 2 on): bound as the
// registry announces them and forgotten when it takes them back. A window follows the outputs
// its surface enters and leaves, by their globals' names, so that an output gone is simply no
// longer found.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <map>

class WaylandOutputs {
public:
    WaylandOutputs() = default;
    ~WaylandOutputs() { Clear(); }
    WaylandOutputs(const WaylandOutputs&) = delete;
    WaylandOutputs& operator=(const WaylandOutputs&) = delete;

    // The registry's announcement of an output global, and its removal of any global.
    void Add(wl_registry* registry, std::uint32_t name, std::uint32_t version);
    void Remove(std::uint32_t name);
    // Forgets every output, before the connection closes.
    void Clear();

    // The name of a bound output; 0 for one that is not this registry's.
    std::uint32_t NameOf(wl_output* output) const;
    // An output's scale by its name; 0 when it is gone.
    int ScaleOf(std::uint32_t name) const;
    // The largest scale of all outputs, 1 with none.
    int LargestScale() const;

    // Calls changed, until Unfollow with the same follower, whenever an output's new
    // properties are complete and whenever an output has gone.
    void Follow(const void* follower, std::function<void()> changed) { followers_[follower] = std::move(changed); }
    void Unfollow(const void* follower) { followers_.erase(follower); }

private:
    struct Output {
        WaylandOutputs* owner;
        std::uint32_t name;
        wl_output* output;
        int scale = 1, pendingScale = 1;
    };
    static void Scale(void* data, wl_output*, int32_t factor);
    static void Done(void* data, wl_output*);
    void Changed() const;

    std::map<std::uint32_t, Output> outputs_;  // by name; never moved once made
    std::map<const void*, std::function<void()>> followers_;
};
