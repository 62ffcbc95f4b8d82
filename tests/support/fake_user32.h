// A user32.dll of the test's own in place of the platform's, for as long as it lives: it lists
// chosen devices, serves chosen packets, answers each call as the test wants and notes what it
// was asked.
#pragma once

#include "modules.h"
#include "win32.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// What the fake serves for one packet handle.
struct ServedPacket {
    std::vector<unsigned char> bytes;  // what a read copies out
    UINT size = 0;                     // what the size query reports
    UINT queryResult = 0;              // the size query's result
    std::optional<UINT> readResult;    // the read's result; the number of bytes copied when unset
};

struct FakeUser32 : BuiltinModule {
    // Takes the place of "user32.dll"; one fake at a time.
    FakeUser32();
    // Gives the place back to what held it before.
    ~FakeUser32() override;
    FakeUser32(const FakeUser32&) = delete;
    FakeUser32& operator=(const FakeUser32&) = delete;

    FARPROC Export(const std::string& name) const override;

    // Serves packet under a handle of its own, never given out before.
    HRAWINPUT Serve(const ServedPacket& packet);

    bool exportsRegister = true, exportsData = true, exportsList = true;

    std::vector<RAWINPUTDEVICELIST> devices;
    std::optional<UINT> reportedCount;  // the count query's answer, if not the list's size
    UINT countResult = 0;               // the count query's result
    std::optional<UINT> fillResult;     // the fill's result, if not the number stored

    BOOL registerResult = TRUE;
    DWORD registerError = 0;  // the error code of a refused registration
    std::optional<RAWINPUTDEVICE> registered;

    // Packets by handle. Unlike the platform, which keeps only the newest, the fake serves every
    // packet it was given for as long as it lives, so that a test can hand one over twice.
    std::map<HRAWINPUT, ServedPacket> packets;
    std::vector<const void*> readBuffers;  // the buffer of each read, in order

    int calls = 0;      // of all three functions
    int dataCalls = 0;  // of GetRawInputData

private:
    const BuiltinModule* replaced_;
};
