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
    virtual void Initialize() = 0;
    virtual std::unique_ptr<FormWindow> CreateFormWindow(TForm& form) = 0;
    // Delivers messages until the application is terminated.
    virtual void Run(TApplication& application) = 0;
    // Handles the messages that have arrived and returns.
    virtual void ProcessMessages(TApplication& application) = 0;
    virtual void ShowError(const String& message) = 0;
};

// The driver of the platform this program was built for.
std::unique_ptr<PlatformDriver> CreatePlatformDriver();
