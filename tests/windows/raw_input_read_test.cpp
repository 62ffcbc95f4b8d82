// The packet reader on Windows: packets laid out in the system's own RAWINPUT records (whose
// header and handles are wider in a 64-bit process) become records, shown in the memo and
// stored in the log with their framing.
#include "log_stream.h"
#include "principal.h"
#include "raw_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// The packet that the stand-in for GetRawInputData hands out.
RAWINPUT served;

// Answers as the system does: the size query, then a copy of the whole packet.
UINT WINAPI ServePacket(HRAWINPUT, UINT command, void* data, UINT* size, UINT headerSize) {
    if (command != RID_INPUT || headerSize != sizeof(RAWINPUTHEADER)) return static_cast<UINT>(-1);
    if (!data) {
        *size = sizeof served;
        return 0;
    }
    if (*size < sizeof served) return static_cast<UINT>(-1);
    std::memcpy(data, &served, sizeof served);
    return sizeof served;
}

HANDLE Handle(std::uintptr_t value) { return reinterpret_cast<HANDLE>(value); }

struct PacketCase {
    const char* name;
    DWORD type;
    HANDLE device;
    USHORT flags, buttonFlags, buttonData;
    ULONG rawButtons;
    LONG lastX, lastY;
    ULONG extra;
    const char* record;  // null: no record
};

// Mice 1 to 3 would draw on the form's canvas, which this form has not got: the table holds
// the two mice of the cases in its first and fifth entries.
const HANDLE kFirstMouse = Handle(0x41);
const HANDLE kFifthMouse = Handle(0x80000043);  // top bit set

const PacketCase kCases[] = {
    {"motion", RIM_TYPEMOUSE, kFirstMouse, 0, 0, 0, 0, -2, 3, 0,
     "Mouse: num 0, usFlags=0000 ulButtons=0000 usButtonFlags=0000 usButtonData=0000 ulRawButtons=0000 lLastX=fffffffe lLastY=0003 "
     "ulExtraInformation=0000\r\n"},
    {"wheel", RIM_TYPEMOUSE, kFifthMouse, 0, 0x0400, 0xFF88, 0, 0, 0, 0,
     "Mouse: num 4, usFlags=0000 ulButtons=ff880400 usButtonFlags=0400 usButtonData=ff88 ulRawButtons=0000 lLastX=0000 lLastY=0000 "
     "ulExtraInformation=0000\r\n"},
    {"absolute, wide fields", RIM_TYPEMOUSE, kFirstMouse, MOUSE_MOVE_ABSOLUTE, 0x0001, 0, 0x12345, 65535, 0, 0x12345,
     "Mouse: num 0, usFlags=0001 ulButtons=0001 usButtonFlags=0001 usButtonData=0000 ulRawButtons=12345 lLastX=ffff lLastY=0000 "
     "ulExtraInformation=12345\r\n"},
    {"device not in the table", RIM_TYPEMOUSE, Handle(0x45), 0, 0, 0, 0, 1, 0, 0,
     "Mouse: num -1, usFlags=0000 ulButtons=0000 usButtonFlags=0000 usButtonData=0000 ulRawButtons=0000 lLastX=0001 lLastY=0000 "
     "ulExtraInformation=0000\r\n"},
    {"keyboard", RIM_TYPEKEYBOARD, Handle(0x47), 0, 0, 0, 0, 0, 0, 0, nullptr},
};

TEST(PacketReader, SystemRecordsBecomeMemoLinesAndLogRecords) {
    fs::path log = fs::temp_directory_path() / ("raw_input_read_test_" + std::to_string(GetCurrentProcessId()) + ".txt");
    logFile.open(log.string().c_str());
    ASSERT_TRUE(logFile.is_open());

    TLabel label;
    TMemo memo;
    TForm1 form;
    form.Label1 = &label;
    form.Memo1 = &memo;
    raw_input_state.GetRawInputData_f = ServePacket;
    raw_input_state.Amouse[0] = kFirstMouse;
    for (int i = 1; i < 4; ++i) raw_input_state.Amouse[i] = Handle(0x50 + i);
    raw_input_state.Amouse[4] = kFifthMouse;
    raw_input_state.mouse_count = 5;

    std::string stored;
    for (const PacketCase& c : kCases) {
        SCOPED_TRACE(c.name);
        served = {};
        served.header.dwType = c.type;
        served.header.dwSize = sizeof served;
        served.header.hDevice = c.device;
        RAWMOUSE& mouse = served.data.mouse;
        mouse.usFlags = c.flags;
        mouse.usButtonFlags = c.buttonFlags;
        mouse.usButtonData = c.buttonData;
        mouse.ulRawButtons = c.rawButtons;
        mouse.lLastX = c.lastX;
        mouse.lLastY = c.lastY;
        mouse.ulExtraInformation = c.extra;
        int lines = memo.Lines->Count();

        EXPECT_EQ(raw_input_read(&form, reinterpret_cast<HRAWINPUT>(Handle(0x99))), 1);

        if (!c.record) {
            EXPECT_EQ(memo.Lines->Count(), lines);
            continue;
        }
        ASSERT_EQ(memo.Lines->Count(), lines + 1);
        EXPECT_EQ((*memo.Lines)[lines], c.record);
        EXPECT_EQ(label.Caption(), "Hola");
        std::string record = c.record;
        stored += record.substr(0, record.size() - 1) + "\r\n";
    }
    raw_input_reset();

    logFile.close();
    std::ifstream in(log, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), stored);
    in.close();
    fs::remove(log);
}

}  // namespace
