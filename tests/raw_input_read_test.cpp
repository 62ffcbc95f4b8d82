// Tests of the packet reader in the real main window: a stand-in user32.dll serves chosen
// packets, WM_INPUT carries them through TForm1::Dispatch, and the records land in the memo,
// the log file and the pointer tracks.
#include <gtest/gtest.h>

#include "fake_user32.h"
#include "in_process_program.h"
#include "log_stream.h"
#include "raw_input.h"
#include "scarce_address_space.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr UINT kFailed = static_cast<UINT>(-1);
constexpr UINT kPacketSize = sizeof(RAWINPUT);
constexpr UINT kHeaderSize = sizeof(RAWINPUTHEADER);

HANDLE Device(std::uintptr_t id) { return reinterpret_cast<HANDLE>(id); }

// Amouse becomes {0x90, 0x41, 0x47}: the table follows the list, not the handles' values.
const HANDLE kMouse0 = Device(0x90), kMouse1 = Device(0x41), kMouse2 = Device(0x47);
const HANDLE kKeyboard = Device(0x43);

struct MouseFields {
    USHORT usFlags = 0;
    ULONG ulButtons = 0;
    ULONG ulRawButtons = 0;
    LONG lLastX = 0, lLastY = 0;
    ULONG ulExtraInformation = 0;
};

std::vector<unsigned char> Packet(DWORD type, HANDLE device, const MouseFields& fields = {}) {
    RAWINPUT packet{};
    packet.header = {type, kPacketSize, device, 0};
    packet.data.mouse.usFlags = fields.usFlags;
    packet.data.mouse.ulButtons = fields.ulButtons;
    packet.data.mouse.ulRawButtons = fields.ulRawButtons;
    packet.data.mouse.lLastX = fields.lLastX;
    packet.data.mouse.lLastY = fields.lLastY;
    packet.data.mouse.ulExtraInformation = fields.ulExtraInformation;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&packet);
    return {bytes, bytes + sizeof packet};
}

// A packet served whole, its size reported as it is.
ServedPacket Served(std::vector<unsigned char> bytes) {
    ServedPacket packet;
    packet.size = static_cast<UINT>(bytes.size());
    packet.bytes = std::move(bytes);
    return packet;
}

ServedPacket MousePacket(HANDLE device, const MouseFields& fields = {}) { return Served(Packet(RIM_TYPEMOUSE, device, fields)); }

// A track's position as its readout shows it; the start position until its first step.
struct Position {
    int x, y;
    bool operator==(const Position&) const = default;
};

Position Shown(const TLabel& readout, Position start) {
    Position shown = start;
    std::sscanf(readout.Caption().c_str(), "X = %d , Y = %d", &shown.x, &shown.y);
    return shown;
}

// Calls observe before the driver's own handling whenever the control's text changes, until
// the watch ends.
class TextChangeWatch {
public:
    TextChangeWatch(TControl& control, std::function<void()> observe) : control_(control), before_(control.OnTextChanged) {
        control_.OnTextChanged = [this, observe](TControl& changed) {
            observe();
            before_(changed);
        };
    }
    ~TextChangeWatch() { control_.OnTextChanged = before_; }

private:
    TControl& control_;
    std::function<void(TControl&)> before_;
};

class PacketReaderTest : public testing::Test {
protected:
    void SetUp() override {
        fake.devices = {{kMouse0, RIM_TYPEMOUSE}, {kKeyboard, RIM_TYPEKEYBOARD}, {kMouse1, RIM_TYPEMOUSE}, {kMouse2, RIM_TYPEMOUSE}};
        raw_input_reset();
        ASSERT_EQ(raw_input_init(&Form()), 1);
        ASSERT_EQ(raw_input_state.mouse_count, 3);
        Form().Label1->SetCaption("Label1");
        RestartLog();
    }

    void TearDown() override { raw_input_reset(); }

    TForm1& Form() { return program_->Form(); }

    HRAWINPUT Serve(const ServedPacket& packet) { return fake.Serve(packet); }

    LRESULT Deliver(HRAWINPUT packet) { return Form().Perform(WM_INPUT, 0, reinterpret_cast<LPARAM>(packet)); }

    std::string LogPath() const { return program_->Directory().File("log.txt"); }

    // Empties log.txt and starts the program's log on it afresh.
    void RestartLog() {
        logFile.close();
        OpenLog();
    }

    // Everything logged since the log was last started, complete; the log starts afresh.
    std::string TakeLog() {
        logFile.close();
        std::string text = ReadFile(LogPath());
        OpenLog();
        return text;
    }

    void OpenLog() {
        logFile.open("log.txt");
        ASSERT_TRUE(logFile.is_open());
        ASSERT_FALSE(logFile.failed());
    }

    // Everything the reader may touch, to show that a dropped packet touched none of it.
    struct Visible {
        int memoLines;
        String label1, label3, label4, label5;
        bool operator==(const Visible&) const = default;
    };
    Visible Snapshot() {
        return {Form().Memo1->Lines->Count(), Form().Label1->Caption(), Form().Label3->Caption(), Form().Label4->Caption(),
                Form().Label5->Caption()};
    }

    String LastMemoLine() { return (*Form().Memo1->Lines)[Form().Memo1->Lines->Count() - 1]; }

    // The window first: it starts raw input on the platform's own user32.dll when it is made.
    InProcessProgram* program_ = &InProcessProgram::Get();
    FakeUser32 fake;
};

struct RecordCase {
    const char* name;
    HANDLE device;
    MouseFields fields;
    int index;  // the mouse index the record must carry
    const char* record;
};

const RecordCase recordCases[] = {
    {"MotionInTwosComplement", kMouse1, {.lLastX = -2, .lLastY = 3}, 1,
     "Mouse: num 1, usFlags=0000 ulButtons=0000 usButtonFlags=0000 usButtonData=0000 ulRawButtons=0000 lLastX=fffffffe lLastY=0003 "
     "ulExtraInformation=0000\r\n"},
    {"WideValuesKeepAllTheirDigits", kMouse0, {.ulButtons = 0x12345, .ulRawButtons = 0x12345, .ulExtraInformation = 0x12345}, 0,
     "Mouse: num 0, usFlags=0000 ulButtons=12345 usButtonFlags=2345 usButtonData=0001 ulRawButtons=12345 lLastX=0000 lLastY=0000 "
     "ulExtraInformation=12345\r\n"},
    {"AllZero", kMouse2, {}, 2,
     "Mouse: num 2, usFlags=0000 ulButtons=0000 usButtonFlags=0000 usButtonData=0000 ulRawButtons=0000 lLastX=0000 lLastY=0000 "
     "ulExtraInformation=0000\r\n"},
    {"WheelStepBack", kMouse0, {.ulButtons = 0xFF880400}, 0,
     "Mouse: num 0, usFlags=0000 ulButtons=ff880400 usButtonFlags=0400 usButtonData=ff88 ulRawButtons=0000 lLastX=0000 lLastY=0000 "
     "ulExtraInformation=0000\r\n"},
    {"AbsoluteMovesTrackAsRelative", kMouse1, {.usFlags = MOUSE_MOVE_ABSOLUTE, .lLastX = 5, .lLastY = -7}, 1,
     "Mouse: num 1, usFlags=0001 ulButtons=0000 usButtonFlags=0000 usButtonData=0000 ulRawButtons=0000 lLastX=0005 lLastY=fffffff9 "
     "ulExtraInformation=0000\r\n"},
    {"SecondTrack", kMouse2, {.lLastX = 4, .lLastY = 6}, 2,
     "Mouse: num 2, usFlags=0000 ulButtons=0000 usButtonFlags=0000 usButtonData=0000 ulRawButtons=0000 lLastX=0004 lLastY=0006 "
     "ulExtraInformation=0000\r\n"},
    {"ListedDeviceThatIsNoMouse", kKeyboard, {.lLastX = 1, .lLastY = 1}, -1,
     "Mouse: num -1, usFlags=0000 ulButtons=0000 usButtonFlags=0000 usButtonData=0000 ulRawButtons=0000 lLastX=0001 lLastY=0001 "
     "ulExtraInformation=0000\r\n"},
    {"UnlistedDevice", Device(0x55), {.lLastX = 1}, -1,
     "Mouse: num -1, usFlags=0000 ulButtons=0000 usButtonFlags=0000 usButtonData=0000 ulRawButtons=0000 lLastX=0001 lLastY=0000 "
     "ulExtraInformation=0000\r\n"},
    // Amouse holds null past its mice: a null handle must not be found there.
    {"NullDevice", nullptr, {.lLastY = 1}, -1,
     "Mouse: num -1, usFlags=0000 ulButtons=0000 usButtonFlags=0000 usButtonData=0000 ulRawButtons=0000 lLastX=0000 lLastY=0001 "
     "ulExtraInformation=0000\r\n"},
};

TEST_F(PacketReaderTest, EachMousePacketIsRecordedLoggedShownAndDrawn) {
    TLabel* readouts[] = {Form().Label3, Form().Label4, Form().Label5};
    const Position starts[] = {{120, 120}, {150, 150}, {100, 100}};
    std::string logged;
    for (const RecordCase& c : recordCases) {
        SCOPED_TRACE(c.name);
        Position before[3];
        for (int track = 0; track < 3; ++track) before[track] = Shown(*readouts[track], starts[track]);
        int lines = Form().Memo1->Lines->Count();

        EXPECT_EQ(Deliver(Serve(MousePacket(c.device, c.fields))), 0);

        EXPECT_EQ(Form().Label1->Caption(), "Hola");
        ASSERT_EQ(Form().Memo1->Lines->Count(), lines + 1);
        EXPECT_EQ(LastMemoLine(), c.record);
        // Mice 1 to 3 move their own track by the packet's motion; every other track stays.
        for (int track = 0; track < 3; ++track) {
            Position expected = before[track];
            if (c.index == track + 1)
                expected = {std::clamp(expected.x + c.fields.lLastX, 0, Form().ClientWidth()),
                             std::clamp(expected.y + c.fields.lLastY, 0, Form().ClientHeight())};
            EXPECT_EQ(Shown(*readouts[track], starts[track]), expected) << "track " << track + 1;
        }
        logged += c.record;
    }
    // Each record's own CR LF is stored as CR CR LF.
    std::string stored;
    for (char ch : logged) stored += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(TakeLog(), stored);
}

TEST_F(PacketReaderTest, CaptionThenLogThenMemoThenTrack) {
    const std::string record =
        "Mouse: num 1, usFlags=0000 ulButtons=0000 usButtonFlags=0000 usButtonData=0000 ulRawButtons=0000 lLastX=0001 lLastY=0001 "
        "ulExtraInformation=0000\r\n";
    // One character short of a full buffer: the record does not fit, so what is buffered goes to
    // the file when the record is logged, and the file shows when that was.
    logFile.write(std::string(4095, '.').c_str());
    auto logged = [&] { return std::filesystem::file_size(LogPath()) > 0; };
    const int lines = Form().Memo1->Lines->Count();
    const String track = Form().Label3->Caption();
    std::vector<std::string> steps;

    TextChangeWatch caption(*Form().Label1, [&] {
        steps.push_back("caption");
        EXPECT_FALSE(logged());
        EXPECT_EQ(Form().Memo1->Lines->Count(), lines);
        EXPECT_EQ(Form().Label3->Caption(), track);
    });
    TextChangeWatch memo(*Form().Memo1, [&] {
        steps.push_back("memo");
        EXPECT_TRUE(logged());
        EXPECT_EQ(LastMemoLine(), record);
        EXPECT_EQ(Form().Label3->Caption(), track);
    });
    TextChangeWatch readout(*Form().Label3, [&] {
        steps.push_back("track");
        EXPECT_EQ(Form().Memo1->Lines->Count(), lines + 1);
    });
    Deliver(Serve(MousePacket(kMouse1, {.lLastX = 1, .lLastY = 1})));

    EXPECT_EQ(steps, (std::vector<std::string>{"caption", "memo", "track"}));
    EXPECT_EQ(TakeLog(), std::string(4095, '.') + record.substr(0, record.size() - 1) + "\r\n");
}

TEST_F(PacketReaderTest, WmInputIsHandledOnceAndAnsweredWithZero) {
    HRAWINPUT packet = Serve(MousePacket(kMouse0));
    EXPECT_EQ(Deliver(packet), 0);
    // A size query and a read, once: nothing hands the message on to be handled again.
    EXPECT_EQ(fake.dataCalls, 2);
    EXPECT_EQ(fake.readBuffers.size(), 1u);
    // Every other message still reaches the toolkit, the pointer's motion among them.
    Form().Perform(WM_MOUSEMOVE, 0, 37 | 204 << 16);
    EXPECT_EQ(Form().Label2->Caption(), "X = 37 , 204");
}

// Whole, or shorter than a mouse packet (as a keyboard's is): read, and ignored.
TEST_F(PacketReaderTest, NonMousePacketsAreReadAndIgnored) {
    for (DWORD type : {RIM_TYPEKEYBOARD, RIM_TYPEHID})
        for (UINT size : {kPacketSize, kHeaderSize + 16, kHeaderSize}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", " << size << " bytes");
            std::vector<unsigned char> bytes = Packet(type, kMouse1, {.lLastX = 9, .lLastY = 9});
            bytes.resize(size);
            const Visible before = Snapshot();
            EXPECT_EQ(raw_input_read(&Form(), Serve(Served(bytes))), 1);
            EXPECT_EQ(Snapshot(), before);
            EXPECT_EQ(Form().Label1->Caption(), "Label1");
        }
    EXPECT_EQ(TakeLog(), "");
}

struct DropCase {
    const char* name;
    UINT size;                        // what the size query reports
    UINT queryResult;                 // the size query's result
    std::optional<UINT> readResult;  // the read's result; the bytes copied when unset
    bool bound;           // whether the reader has GetRawInputData at all
    UINT capacity;        // the packet buffer's capacity afterwards
    const char* printed;  // on standard output, for each packet
};

const char kSizeMismatch[] = "GetRawInputData doesn't return correct size!\n";

const DropCase dropCases[] = {
    {"ReadReturnsFewerBytes", kPacketSize, 0, kPacketSize - 4, true, kPacketSize, kSizeMismatch},
    {"ReadFails", kPacketSize, 0, kFailed, true, kPacketSize, kSizeMismatch},
    {"SizeQueryFails", kPacketSize, kFailed, std::nullopt, true, 0, ""},
    {"SizeBelowHeader", 4, 0, std::nullopt, true, 0, ""},
    // A mouse packet needs a RAWMOUSE after its header; the reader must not read past the buffer.
    {"MousePacketShortOfItsLastField", kHeaderSize + sizeof(RAWMOUSE) - 1, 0, std::nullopt, true, kHeaderSize + sizeof(RAWMOUSE) - 1, ""},
    {"MousePacketOfAHeaderAlone", kHeaderSize, 0, std::nullopt, true, kHeaderSize, ""},
    {"NoBinding", kPacketSize, 0, std::nullopt, false, 0, ""},
};

TEST_F(PacketReaderTest, DroppedPacketTouchesNothing) {
    for (const DropCase& c : dropCases) {
        SCOPED_TRACE(c.name);
        raw_input_reset();
        ASSERT_EQ(raw_input_init(&Form()), 1);
        if (!c.bound) raw_input_reset();
        ServedPacket served = MousePacket(kMouse1, {.lLastX = 3});
        served.size = c.size;
        served.queryResult = c.queryResult;
        served.readResult = c.readResult;
        HRAWINPUT packet = Serve(served);
        const Visible before = Snapshot();

        testing::internal::CaptureStdout();
        EXPECT_EQ(raw_input_read(&Form(), packet), 0);
        EXPECT_EQ(raw_input_read(&Form(), packet), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.printed) + c.printed);

        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(raw_input_state.packet_buffer_size, c.capacity);
        EXPECT_EQ(TakeLog(), "");
    }
}

TEST_F(PacketReaderTest, PacketBufferOnlyGrows) {
    RawInputState& state = raw_input_state;
    ASSERT_EQ(state.packet_buffer, nullptr);
    ASSERT_EQ(state.packet_buffer_size, 0u);

    // The first packet makes the buffer, of the packet's size, and is read into it.
    EXPECT_EQ(raw_input_read(&Form(), Serve(MousePacket(kMouse0))), 1);
    ASSERT_NE(state.packet_buffer, nullptr);
    EXPECT_EQ(state.packet_buffer_size, kPacketSize);
    EXPECT_EQ(fake.readBuffers.back(), state.packet_buffer);

    // A larger packet grows it.
    ServedPacket larger = MousePacket(kMouse0, {.lLastX = 2});
    larger.bytes.resize(kPacketSize + 64);
    larger.size = kPacketSize + 64;
    EXPECT_EQ(raw_input_read(&Form(), Serve(larger)), 1);
    EXPECT_EQ(state.packet_buffer_size, kPacketSize + 64);
    EXPECT_EQ(fake.readBuffers.back(), state.packet_buffer);
    EXPECT_NE(LastMemoLine().find(" lLastX=0002 "), String::npos);

    // A smaller one reuses the block as it is; one of equal size keeps its capacity.
    const unsigned char* block = state.packet_buffer;
    for (UINT size : {kPacketSize, kPacketSize + 64}) {
        SCOPED_TRACE(size);
        ServedPacket packet = MousePacket(kMouse0, {.lLastX = 3});
        packet.bytes.resize(size);
        packet.size = size;
        EXPECT_EQ(raw_input_read(&Form(), Serve(packet)), 1);
        EXPECT_EQ(state.packet_buffer_size, kPacketSize + 64);
        EXPECT_EQ(fake.readBuffers.back(), state.packet_buffer);
        if (size < kPacketSize + 64) {
            EXPECT_EQ(state.packet_buffer, block);
        }
    }

    // When the heap cannot give the larger block, the packet is dropped unread and silently,
    // and the buffer stays as it was.
    block = state.packet_buffer;
    const Visible before = Snapshot();
    const std::size_t reads = fake.readBuffers.size();
    ServedPacket huge = MousePacket(kMouse1, {.lLastX = 4});
    huge.size = 0xFFFFFFF0;
    HRAWINPUT hugePacket = Serve(huge);
    testing::internal::CaptureStdout();
    WithScarceAddressSpace([&] { EXPECT_EQ(raw_input_read(&Form(), hugePacket), 0); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(state.packet_buffer, block);
    EXPECT_EQ(state.packet_buffer_size, kPacketSize + 64);
    EXPECT_EQ(fake.readBuffers.size(), reads);
    EXPECT_EQ(Snapshot(), before);

    // The buffer still serves the next packet.
    EXPECT_EQ(raw_input_read(&Form(), Serve(MousePacket(kMouse1, {.lLastX = 5}))), 1);
    EXPECT_EQ(fake.readBuffers.back(), block);
}

}  // namespace
