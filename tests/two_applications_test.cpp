// Two applications in one process, each with its own driver and display: each keeps to its own.
#include <gtest/gtest.h>

#include "principal.h"
#include "program_process.h"
#include "xvfb.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Closing an application's main form ends that application, not the process's other one.
TEST(TwoApplications, ClosingOnesMainFormEndsThatOneAlone) {
    Xvfb server;
    setenv("DISPLAY", server.Display().c_str(), 1);
    TempDirectory directory;  // for the form's log
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(directory.Path());
    TApplication application;
    application.Initialize();
    TForm1* form = nullptr;
    application.CreateForm(form);

    form->Close();
    EXPECT_TRUE(application.Terminated());
    EXPECT_FALSE(Application->Terminated());
    std::filesystem::current_path(before);
}

}  // namespace
