// Forms, their message dispatch, and the application object that creates and runs them.
#include "forms.h"

#include "driver.h"
#include "layout.h"
#include "resources.h"

#include <cctype>

TForm::TForm() = default;
TForm::~TForm() = default;

void TForm::AttachWindow(std::unique_ptr<FormWindow> window) {
    window_ = std::move(window);
    // The canvas holds a reference to the window just stored, so window_ must be set first; a new
    // window gets a new canvas.
    canvas_ = std::make_unique<TCanvas>(*window_);
}

TCanvas* TForm::Canvas() { return canvas_.get(); }
// Needs AttachWindow to have run; before it window_ is null.
int TForm::ClientWidth() const { return window_->ClientWidth(); }
int TForm::ClientHeight() const { return window_->ClientHeight(); }

void TForm::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_MOUSEMOVE:
        if (OnMouseMove) {
            // Client coordinates, packed as two signed 16-bit halves.
            int x = static_cast<std::int16_t>(message.LParam & 0xFFFF);
            // Each half is sign-extended, so a point left of or above the client area stays
            // negative: LParam 0x0005FFFE gives x = -2, y = 5.
            int y = static_cast<std::int16_t>(message.LParam >> 16 & 0xFFFF);
            OnMouseMove(this, static_cast<TShiftState>(message.WParam), x, y);
        }
        break;
    case WM_CLOSE:
        // A close request goes through Close, where OnClose may cancel it, and is not passed to
        // the platform.
        Close();
        break;
    default:
        window_->DefaultHandler(message);
    }
}

LRESULT TForm::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage message{msg, wParam, lParam, 0};
    Dispatch(message);
    return message.Result;
}

void TForm::Show() { window_->Show(); }

void TForm::Close() {
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    // Setting caNone keeps the application running. Closing any form but the main one ends
    // nothing, and Close does nothing more here.
    if (action != caNone && owner_ && owner_->MainForm == this) owner_->Terminate();
}

void PublishedNames::BindField(const String& name, TControl& control) const {
    auto field = fields_.find(name);
    if (field == fields_.end()) throw Exception("no field named " + name);
    field->second(control);
}

const PublishedNames::Handler& PublishedNames::FindHandler(const String& name) const {
    auto handler = handlers_.find(name);
    if (handler == handlers_.end()) throw Exception("no handler named " + name);
    return handler->second;
}

TApplication::TApplication() : platform_(CreatePlatformDriver()) {}
TApplication::~TApplication() = default;

void TApplication::Initialize() { AsException([&] { platform_->Initialize(*this); }); }

void TApplication::Create(std::unique_ptr<TForm> form, const PublishedNames& names) {
    String resource = names.ClassName;
    // A class named TMainForm loads resource TMAINFORM.
    for (char& c : resource) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    LoadLayout(*form, LayoutResource(resource), names);
    form->owner_ = this;
    // The layout is loaded first, so the platform makes the window from the form's loaded sizes
    // and controls.
    form->AttachWindow(AsException([&] { return platform_->CreateFormWindow(*form); }));
    // The reference is taken before the move; the form itself stays where it is, now owned by
    // forms_.
    TForm& created = *form;
    forms_.push_back(std::move(form));
    if (created.OnCreate) created.OnCreate(&created);
    // MainForm is set after OnCreate, so it is still null while the first form's OnCreate runs.
    if (!MainForm) MainForm = &created;
}

void TApplication::Run() {
    if (!MainForm) return;
    AsException([&] {
        MainForm->Show();
        platform_->Run(*this);
    });
}

void TApplication::ProcessMessages() { AsException([&] { platform_->ProcessMessages(*this); }); }

// error must not be null; only its Message is shown.
void TApplication::ShowException(Exception* error) { platform_->ShowError(error->Message); }

static TApplication application;
TApplication* Application = &application;
