// The controls a form is made of: labels, a push button, an edit box and a memo.
#pragma once

#include "graphics.h"
#include "memo_lines.h"
#include "system.h"

#include <functional>

enum class ControlKind { Label, Button, Edit, Memo };

class TControl : public TObject {
public:
    explicit TControl(ControlKind kind) : Kind(kind) {}

    const ControlKind Kind;
    String Name;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    TFont Font;
    bool Enabled = true;
    bool ReadOnly = false;
    bool Cancel = false;
    int TabOrder = -1;

    const String& Caption() const { return caption_; }
    // Shows the new text; a text equal to the current one changes nothing.
    void SetCaption(const String& text);

    // Called after the text has changed, so the platform can repaint the control.
    std::function<void(TControl&)> OnTextChanged;

private:
    String caption_;
};

class TLabel : public TControl {
public:
    TLabel() : TControl(ControlKind::Label) {}
};

class TButton : public TControl {
public:
    TButton() : TControl(ControlKind::Button) {}
};

class TEdit : public TControl {
public:
    TEdit() : TControl(ControlKind::Edit) {}
};

class TMemo : public TControl {
public:
    TMemo() : TControl(ControlKind::Memo), Lines(&lines_) {
        lines_.OnAdd = [this] { if (OnTextChanged) OnTextChanged(*this); };
    }
    // Lines and its store's OnAdd point into the memo itself.
    TMemo(const TMemo&) = delete;
    TMemo& operator=(const TMemo&) = delete;
    TMemoLines* const Lines;

private:
    TMemoLines lines_;
};
