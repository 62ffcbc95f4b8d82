// The failing handler, and finding error boxes and moving the pointer as a user does.
#include "failing_handler.h"

#include "system.h"

FailingMouseMove::FailingMouseMove(TForm& form, int failures) : form_(form), own_(form.OnMouseMove), failures_(failures) {
    form.OnMouseMove = [this](TObject*, TShiftState, int x, int y) {
        last_ = Pack(x, y);
        int call = ++calls_;
        if (call <= failures_) throw Exception(Message(call));
    };
}

FailingMouseMove::~FailingMouseMove() { form_.OnMouseMove = own_; }

// With the server grabbed, no window can go between the listing and the question of its name.
std::vector<Window> ErrorBoxes(XClient& client) {
    std::vector<Window> boxes;
    XGrabServer(client.display());
    for (Window window : client.Children(DefaultRootWindow(client.display())))
        if (client.Name(window) == "Error") boxes.push_back(window);
    XUngrabServer(client.display());
    XFlush(client.display());
    return boxes;
}

void MovePointer(XClient& client, Window window, int x, int y) {
    XWarpPointer(client.display(), None, window, 0, 0, 0, 0, x, y);
    XSync(client.display(), False);
}
