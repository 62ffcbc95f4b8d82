// Text changes of controls.
#include "controls.h"

void TControl::SetCaption(const String& text) {
    if (text == caption_) return;
    caption_ = text;
    if (OnTextChanged) OnTextChanged(*this);
}
