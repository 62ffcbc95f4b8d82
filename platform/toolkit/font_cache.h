// The platform's fonts for the toolkit's fonts, made once for each face, height and scale and
// kept: the layout's fonts differ in nothing else but colour, which is not part of a platform's
// font.
#pragma once

#include "graphics.h"
#include "surface_scale.h"

#include <functional>
#include <map>
#include <tuple>

template <class Handle>
class FontCache {
public:
    // open makes the platform's font for a toolkit font at a scale (or throws); close frees one.
    FontCache(std::function<Handle(const TFont&, SurfaceScale)> open, std::function<void(Handle)> close)
        : open_(std::move(open)), close_(std::move(close)) {}
    ~FontCache() { Clear(); }
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    Handle Get(const TFont& font, SurfaceScale scale = {}) {
        Key key{font.Name, font.Height, scale.Value()};
        auto found = fonts_.find(key);
        if (found == fonts_.end()) found = fonts_.emplace(key, open_(font, scale)).first;
        return found->second;
    }
    // Frees every font made so far: for an owner that must free them before its own end.
    void Clear() {
        for (auto& [key, font] : fonts_) close_(font);
        fonts_.clear();
    }

private:
    using Key = std::tuple<String, int, int>;
    std::function<Handle(const TFont&, SurfaceScale)> open_;
    std::function<void(Handle)> close_;
    std::map<Key, Handle> fonts_;
};
