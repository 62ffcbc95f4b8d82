// What every platform driver does alike: how an error is reported.
#include "driver.h"

#include "resources.h"

#include <cstdio>
#include <exception>

void PlatformDriver::ShowError(const String& message) {
    std::fprintf(stderr, "%s: %s\n", ApplicationTitle(), message.c_str());
    if (showingError_) return;
    showingError_ = true;
    // The message is out already: a box that cannot be made ends nothing either.
    try {
        ShowErrorBox(message);
    } catch (...) {
        std::fprintf(stderr, "%s: the error box cannot be shown: %s\n", ApplicationTitle(), CaughtExceptionMessage().c_str());
    }
    showingError_ = false;
}

String CaughtExceptionMessage() {
    try {
        throw;
    } catch (const Exception& error) {
        return error.Message;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}
