// What the toolkit's core asks of a platform: one driver per platform implements these.
#pragma once

#include "forms.h"

#include <memory>

// A form's native window: its frame, its child controls, its drawing surface.
class FormWindow : public DrawingSurface {
public:
    virtual void Show() = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // The platform's own handling of a message the toolkit does not handle.
    virtual void DefaultHandler(TMessage& message) = 0;
};

class PlatformDriver {
public:
    virtual ~PlatformDriver() = default;
    // Connects to the platform for application, the one that owns the driver and whose end the
    // driver's loops wait for.
    virtual void Initialize(TApplication& application) = 0;
    virtual std::unique_ptr<FormWindow> CreateFormWindow(TForm& form) = 0;
    // Delivers messages until the application is terminated.
    virtual void Run(TApplication& application) = 0;
    // Handles the messages that have arrived and returns.
    virtual void ProcessMessages(TApplication& application) = 0;

    // Says the message on standard error, after the program's name, and shows it in the error
    // box until the user closes it. One box at a time: a message that comes while a box is up
    // (from what the box's wait handles) goes to standard error alone.
    void ShowError(const String& message);

protected:
    // Shows the platform's error box; returns when it is closed or the application has ended.
    virtual void ShowErrorBox(const String& message) = 0;
    bool ShowingError() const { return showingError_; }

private:
    bool showingError_ = false;
};

// The message of the exception being handled, whatever its type, for a catch (...) block: an
// Exception's Message, a standard exception's what(), or that its type is unknown.
String CaughtExceptionMessage();

// Runs a step of the platform's for the application: whatever it throws goes on as an Exception
// with CaughtExceptionMessage's words, so that no failure of the platform's reaches the program
// without them.
template <typename Step>
decltype(auto) AsException(Step&& step) {
    try {
        return step();
    } catch (const Exception&) {
        throw;
    } catch (...) {
        throw Exception(CaughtExceptionMessage());
    }
}

// The driver of the platform this program was built for.
std::unique_ptr<PlatformDriver> CreatePlatformDriver();
