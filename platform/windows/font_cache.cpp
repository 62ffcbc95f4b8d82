// Fonts by face and character height: the layout's fonts differ in nothing else but colour,
// which is not part of a GDI font.
#include "font_cache.h"

HFONT FontCache::Get(const TFont& font) {
    std::pair<String, int> key{font.Name, font.Height};
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
        // A negative height asks for that character height in pixels, as the layout stores it.
        HFONT made = CreateFontA(font.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font.Name.c_str());
        found = fonts_.try_emplace(key, made).first;
    }
    return found->second.Get();
}
