// Mistrel's entry: creates the main window from its layout and runs it until it is closed.
#include "forms.h"
#include "principal.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (Exception& error) {
        Application->ShowException(&error);
        return 1;
    } catch (...) {
        try {
            throw Exception("");
        } catch (Exception& error) {
            Application->ShowException(&error);
        }
        return 1;
    }
    return 0;
}
