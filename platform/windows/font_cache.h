// The GDI fonts for the toolkit's fonts, made once for each face and height and kept for the
// life of the window.
#pragma once

#include "gdi_objects.h"
#include "graphics.h"

#include <map>
#include <utility>

class FontCache {
public:
    HFONT Get(const TFont& font);

private:
    std::map<std::pair<String, int>, GdiObject<HFONT>> fonts_;
};
