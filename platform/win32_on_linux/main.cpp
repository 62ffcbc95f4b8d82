// The process entry: calls the program's WinMain as the platform would start a GUI program.
#include "win32.h"

#include <cstdio>

int main() {
    // Diagnostics reach a pipe line by line, as they are written.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    char commandLine[] = "";
    return WinMain(nullptr, nullptr, commandLine, SW_SHOWNORMAL);
}
