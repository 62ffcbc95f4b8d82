// Forms and the application object: windows made from a layout, their events and messages.
#pragma once

#include "controls.h"
#include "graphics.h"
#include "system.h"
#include "win32.h"

#include <functional>
#include <map>
#include <memory>
#include <variant>
#include <vector>

struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// Buttons and modifier keys held during a mouse event, as the platform reports them.
using TShiftState = unsigned;

// A point of a client area as mouse messages carry it: x in the low 16 bits, y in the next 16.
inline LPARAM PointParam(int x, int y) { return static_cast<LPARAM>((x & 0xFFFF) | (y & 0xFFFF) << 16); }

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

class FormWindow;
class TApplication;

class TForm : public TObject {
public:
    TForm();
    ~TForm() override;

    String Name;
    String Caption;
    int Left = 0, Top = 0, Width = 0, Height = 0;  // outer bounds, frame and caption included
    TColor Color = clBtnFace;
    TFont Font;

    TNotifyEvent OnCreate;
    TCloseEvent OnClose;
    TMouseMoveEvent OnMouseMove;

    // The controls made from the layout, in creation order; the form owns them.
    std::vector<std::unique_ptr<TControl>> Controls;

    TCanvas* Canvas();
    int ClientWidth() const;
    int ClientHeight() const;

    // Every message of the window passes through here; the default handles the toolkit's own.
    virtual void Dispatch(TMessage& Message);
    // Sends a message through Dispatch and returns its result.
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
    void Show();
    // Closes the form as its close box does.
    void Close();

    FormWindow& Window() const { return *window_; }
    void AttachWindow(std::unique_ptr<FormWindow> window);
    // The application that created the form and runs it; null for a form made by itself.
    TApplication* Owner() const { return owner_; }

private:
    friend class TApplication;
    TApplication* owner_ = nullptr;
    std::unique_ptr<FormWindow> window_;
    std::unique_ptr<TCanvas> canvas_;
};

// The names a layout may refer to: a form class's control fields and event handlers.
class PublishedNames {
public:
    // The form class's name; its layout is the resource of that name in capitals.
    String ClassName;

    using Handler = std::variant<TNotifyEvent, TCloseEvent, TMouseMoveEvent>;

    template <class Control>
    void Field(const String& name, Control*& field) {
        fields_[name] = [&field, name](TControl& control) {
            field = dynamic_cast<Control*>(&control);
            if (!field) throw Exception("control " + name + " is not of its field's class");
        };
    }
    template <class Form>
    void Method(const String& name, Form* form, void (Form::*method)(TObject*)) {
        handlers_[name] = TNotifyEvent([form, method](TObject* sender) { (form->*method)(sender); });
    }
    template <class Form>
    void Method(const String& name, Form* form, void (Form::*method)(TObject*, TCloseAction&)) {
        handlers_[name] = TCloseEvent([form, method](TObject* sender, TCloseAction& action) { (form->*method)(sender, action); });
    }
    template <class Form>
    void Method(const String& name, Form* form, void (Form::*method)(TObject*, TShiftState, int, int)) {
        handlers_[name] = TMouseMoveEvent([form, method](TObject* sender, TShiftState shift, int x, int y) { (form->*method)(sender, shift, x, y); });
    }

    void BindField(const String& name, TControl& control) const;
    const Handler& FindHandler(const String& name) const;

private:
    std::map<String, std::function<void(TControl&)>> fields_;
    std::map<String, Handler> handlers_;
};

class PlatformDriver;

class TApplication {
public:
    TApplication();
    ~TApplication();

    void Initialize();
    // Creates a form of class Form from its layout resource, sets reference, runs OnCreate;
    // the first form created becomes the main form.
    template <class Form>
    void CreateForm(Form*& reference) {
        auto form = std::make_unique<Form>();
        reference = form.get();
        PublishedNames names;
        Publish(*form, names);
        Create(std::move(form), names);
    }
    // Shows the main form and handles messages until it closes.
    void Run();
    // Handles the messages waiting and returns: lets a long task keep the windows alive.
    void ProcessMessages();
    void ShowException(Exception* error);
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }

    TForm* MainForm = nullptr;
    PlatformDriver& Platform() { return *platform_; }

private:
    void Create(std::unique_ptr<TForm> form, const PublishedNames& names);

    std::unique_ptr<PlatformDriver> platform_;
    std::vector<std::unique_ptr<TForm>> forms_;
    bool terminated_ = false;
};

extern TApplication* Application;
