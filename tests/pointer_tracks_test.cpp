// The pointer tracks on the real X11 driver: markers, trails, clamping, readouts and what the
// window shows after repaints, read back pixel by pixel from the window on a private Xvfb.
#include <gtest/gtest.h>

#include "in_process_program.h"
#include "log_stream.h"

#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Picture = XClient::Picture;

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.x << ", " << p.y << ")"; }

struct Rect {
    int x, y, width, height;
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    bool Meets(const Rect& other) const {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
    }
};

Rect Bounds(const TControl& control) { return {control.Left, control.Top, control.Width, control.Height}; }

const std::uint32_t kBackground = Rgb(clBtnFace);

// The marker's 6 × 6 box, left column at x and top row at y - 3: 'o' is the outline in the pen
// colour, 'i' the interior in the white brush, '.' is left alone.
constexpr std::array<std::string_view, 6> kMarker = {
    ".oooo.",
    "oiiiio",
    "oiiiio",
    "oiiiio",
    "oiiiio",
    ".oooo.",
};

// The window's client area as it should look, worked out from a picture read before: markers
// are exclusive-or'ed, lines copied; nothing shows outside the client area or over the child
// windows (memo, edit box, button).
class ExpectedPicture {
public:
    ExpectedPicture(Picture picture, int width, int height, std::vector<Rect> childWindows)
        : picture_(std::move(picture)), width_(width), height_(height), childWindows_(std::move(childWindows)) {}

    const Picture& Pixels() const { return picture_; }

    void Marker(TColor pen, Point at) {
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 6; ++column) {
                char part = kMarker[row][column];
                if (part != '.') Xor(at.x + column, at.y - 3 + row, Rgb(part == 'o' ? pen : clWhite));
            }
    }

    // The pixels nearest the ideal line, from the start pixel up to the end pixel, which is left
    // out. Where the ideal line passes exactly half-way between two pixels the rasteriser may
    // take either, so the tests use lines that never do.
    void Line(TColor pen, Point from, Point to) {
        int dx = to.x - from.x, dy = to.y - from.y;
        int major = std::max(std::abs(dx), std::abs(dy)), minor = std::min(std::abs(dx), std::abs(dy));
        for (int i = 0; i < major; ++i) {
            ASSERT_NE(2 * i * minor % (2 * major), major) << "the line " << from << " to " << to << " has a tie at step " << i;
            int along = (2 * i * minor + major) / (2 * major);  // rounded to the nearest pixel
            int x = std::abs(dx) >= std::abs(dy) ? i : along, y = std::abs(dx) >= std::abs(dy) ? along : i;
            Set(from.x + (dx < 0 ? -x : x), from.y + (dy < 0 ? -y : y), Rgb(pen));
        }
    }

    void Copy(const Picture& from, const Rect& area) {
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x) picture_[y * width_ + x] = from[y * width_ + x];
    }

    void Fill(const Rect& area, std::uint32_t color) {
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x) Set(x, y, color);
    }

private:
    bool Shows(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
        for (const Rect& child : childWindows_)
            if (child.Contains(x, y)) return false;
        return true;
    }
    void Set(int x, int y, std::uint32_t color) {
        if (Shows(x, y)) picture_[y * width_ + x] = color;
    }
    void Xor(int x, int y, std::uint32_t color) {
        if (Shows(x, y)) picture_[y * width_ + x] ^= color;
    }

    Picture picture_;
    int width_, height_;
    std::vector<Rect> childWindows_;
};

// The pixels inside `compared` and outside `ignored` where two pictures of the client area
// differ: the first few.
std::string Differences(const Picture& expected, const Picture& actual, int width, const Rect& compared, const Rect& ignored) {
    std::ostringstream out;
    int count = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        if (expected[i] == actual[i] || !compared.Contains(x, y) || ignored.Contains(x, y)) continue;
        if (++count <= 8) out << "(" << x << ", " << y << ") want " << std::hex << expected[i] << " got " << actual[i] << std::dec << "\n";
    }
    if (count > 8) out << "... " << count << " pixels in all\n";
    return out.str();
}

// The rectangle fills and area copies that the server carries out on one window, seen through
// its RECORD extension: a label repaint starts with one fill of the label's background, a marker
// is one copy.
class FillRecorder {
public:
    FillRecorder(const std::string& display, Window window)
        : control_(XOpenDisplay(display.c_str())), data_(XOpenDisplay(display.c_str())), window_(window) {
        int major = 0, minor = 0;
        if (!control_ || !data_ || !XRecordQueryVersion(control_, &major, &minor)) throw std::runtime_error("no RECORD extension");
        XRecordRange* range = XRecordAllocRange();
        range->core_requests.first = kCopyArea;
        range->core_requests.last = kPolyFillRectangle;
        XRecordClientSpec clients = XRecordAllClients;
        context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
        XFree(range);
        XSync(control_, False);
        XRecordEnableContextAsync(data_, context_, Intercept, reinterpret_cast<XPointer>(this));
        if (!WaitUntil([&] { return Process(), started_; })) throw std::runtime_error("recording did not start");
    }
    ~FillRecorder() {
        XRecordDisableContext(control_, context_);
        XRecordFreeContext(control_, context_);
        XSync(control_, False);
        XCloseDisplay(data_);
        XCloseDisplay(control_);
    }

    // Takes in what the server has reported so far.
    void Process() { XRecordProcessReplies(data_); }
    std::vector<Rect>& Fills() { return fills_; }

private:
    // The core protocol's request numbers.
    static constexpr int kCopyArea = 62;
    static constexpr int kPolyFillRectangle = 70;

    // In the byte order of this machine: a PolyFillRectangle request is opcode, pad, length,
    // drawable, gc, then x, y, width, height of each rectangle; a CopyArea request is opcode, pad,
    // length, source, destination, gc, source x and y, destination x and y, width, height.
    static void Intercept(XPointer self, XRecordInterceptData* data) {
        auto& recorder = *reinterpret_cast<FillRecorder*>(self);
        if (data->category == XRecordStartOfData) recorder.started_ = true;
        const unsigned char* request = data->data;
        auto area = [&](std::size_t offset) {
            std::int16_t x, y;
            std::uint16_t width, height;
            std::memcpy(&x, request + offset, 2);
            std::memcpy(&y, request + offset + 2, 2);
            std::memcpy(&width, request + offset + 4, 2);
            std::memcpy(&height, request + offset + 6, 2);
            recorder.fills_.push_back({x, y, width, height});
        };
        auto drawableAt = [&](std::size_t offset) {
            std::uint32_t drawable;
            std::memcpy(&drawable, request + offset, 4);
            return drawable;
        };
        if (data->category == XRecordFromClient && request[0] == kPolyFillRectangle && drawableAt(4) == recorder.window_)
            for (std::size_t offset = 12; offset + 8 <= data->data_len * 4u; offset += 8) area(offset);
        if (data->category == XRecordFromClient && request[0] == kCopyArea && drawableAt(8) == recorder.window_) area(20);
        XRecordFreeData(data);
    }

    Display* control_;
    Display* data_;
    Window window_;
    XRecordContext context_ = 0;
    bool started_ = false;
    std::vector<Rect> fills_;
};

class PointerTracks : public testing::Test {
protected:
    // The readout labels' corner of the window, whose texts change with every step; the pictures
    // of the tracks leave it out.
    static constexpr Rect kReadouts{30, 244, 240, 70};
    static constexpr Rect kNothing{0, 0, 0, 0};

    InProcessProgram& program = InProcessProgram::Get();
    TForm1& form = program.Form();
    XClient& client = program.Client();
    const int width = form.ClientWidth(), height = form.ClientHeight();

    static constexpr TColor kMarkerColor[] = {clLime, clLime, clFuchsia};
    static constexpr TColor kLineColor[] = {clBlue, clGreen, clRed};

    TLabel& Readout(int track) { return *std::array{form.Label3, form.Label4, form.Label5}[track - 1]; }

    // Every test starts on the window as it opened, whatever the tests before it did there: the
    // tracks at their start positions, the labels with the layout's texts, nothing drawn.
    void SetUp() override {
        // The creation handler puts the tracks where they start; it opens the log, so the log
        // is closed first. Raw input has started already and stays as it is.
        logFile.close();
        form.FormCreate(&form);
        for (TLabel* label : {form.Label2, form.Label3, form.Label4, form.Label5}) label->SetCaption(label->Name);
        // Without a backing store, a cleared window shows its background and controls alone.
        program.Pump();
        XClearArea(client.display(), program.FormWindow(), 0, 0, 0, 0, True);
        XSync(client.display(), False);
        const TLabel* labels[] = {form.Label1, form.Label2, form.Label3, form.Label4, form.Label5, form.Label6};
        ASSERT_TRUE(program.PumpUntil([&] {
            Picture shown = client.Pixels(program.FormWindow(), 0, 0, width, height);
            return std::all_of(std::begin(labels), std::end(labels), [&](const TLabel* label) { return HasText(shown, *label); });
        })) << "the labels did not paint themselves again";
    }

    // The track's position, read from its readout after a step without motion, which leaves the
    // picture as it was.
    Point Position(int track) {
        form.MoveTrack(track, 0, 0);
        Point position{};
        EXPECT_EQ(std::sscanf(Readout(track).Caption().c_str(), "X = %d , Y = %d", &position.x, &position.y), 2)
            << Readout(track).Caption();
        return position;
    }

    // Moves the track to a place inside the client area.
    void Place(int track, Point to) {
        Point from = Position(track);
        form.MoveTrack(track, to.x - from.x, to.y - from.y);
        ASSERT_EQ(Position(track), to);
    }

    Rect Whole() const { return {0, 0, width, height}; }

    Picture Shot() {
        program.Pump();
        return client.Pixels(program.FormWindow(), 0, 0, width, height);
    }

    ExpectedPicture Expect(Picture picture) {
        return ExpectedPicture(std::move(picture), width, height, {Bounds(*form.Memo1), Bounds(*form.Edit1), Bounds(*form.btnCopy)});
    }

    void ExpectShows(const ExpectedPicture& expected, const Rect& ignored = kReadouts) {
        EXPECT_EQ(Differences(expected.Pixels(), Shot(), width, Whole(), ignored), "");
    }

    // One step of a track, drawn on the expected picture as it should appear.
    void Step(ExpectedPicture& expected, int track, Point from, Point to) {
        expected.Marker(kMarkerColor[track - 1], from);
        expected.Line(kLineColor[track - 1], from, to);
        expected.Marker(kMarkerColor[track - 1], to);
    }

    // Whether the picture shows the label's text (or the label has none).
    bool HasText(const Picture& picture, const TLabel& label) const {
        for (int y = label.Top; y < label.Top + label.Height; ++y)
            for (int x = label.Left; x < label.Left + label.Width; ++x)
                if (picture[y * width + x] != kBackground) return true;
        return label.Caption().empty();
    }

    // The client area once the server has cleared the readout corner and the labels there have
    // painted themselves again on the plain background.
    Picture WithCleanReadouts() {
        program.Pump();
        XClearArea(client.display(), program.FormWindow(), kReadouts.x, kReadouts.y, kReadouts.width, kReadouts.height, True);
        XSync(client.display(), False);
        Picture shown;
        EXPECT_TRUE(program.PumpUntil([&] {
            shown = client.Pixels(program.FormWindow(), 0, 0, width, height);
            return HasText(shown, *form.Label2) && HasText(shown, *form.Label3) && HasText(shown, *form.Label4) &&
                   HasText(shown, *form.Label5);
        }));
        return shown;
    }

    // The rows of a label's area that its text takes at least, across the readout corner.
    Rect Rows(const TLabel& label) const { return {kReadouts.x, label.Top, kReadouts.width, label.Height}; }

    LPARAM PackPoint(int x, int y) { return static_cast<LPARAM>((x & 0xFFFF) | (y & 0xFFFF) << 16); }
};

TEST_F(PointerTracks, FirstStepLeavesTheStartMarkTheTrailAndTheMarker) {
    Picture before = Shot();
    form.MoveTrack(1, +5, -3);
    ExpectedPicture expected = Expect(before);
    Step(expected, 1, {120, 120}, {125, 117});
    ExpectShows(expected);
    EXPECT_EQ(form.Label3->Caption(), "X = 125 , Y = 117");
}

TEST_F(PointerTracks, FirstStepWithoutMotionLeavesNoStartMarkUntilTheTrackMoves) {
    Picture before = Shot();
    form.MoveTrack(2, 0, 0);
    ExpectedPicture expected = Expect(before);
    ExpectShows(expected);
    EXPECT_EQ(form.Label4->Caption(), "X = 150 , Y = 150");

    form.MoveTrack(2, 0, 20);
    Step(expected, 2, {150, 150}, {150, 170});
    ExpectShows(expected);
    EXPECT_EQ(form.Label4->Caption(), "X = 150 , Y = 170");
}

// Track 3 starts inside the memo: its start mark and the first part of its trail stay hidden.
TEST_F(PointerTracks, FirstStepFromInsideTheMemoShowsOnlyBelowIt) {
    Picture before = Shot();
    form.MoveTrack(3, 0, 60);
    ExpectedPicture expected = Expect(before);
    Step(expected, 3, {100, 100}, {100, 160});
    ExpectShows(expected);
}

// Each step removes the old marker (its second exclusive-or), copies the trail segment without
// its end pixel, and draws the new marker; the table covers every direction, slopes, a step
// without motion, steps back over the own trail and over the other track's marker.
TEST_F(PointerTracks, StepsMoveTheMarkerAndDrawTheTrail) {
    Place(1, {300, 180});
    Place(2, {420, 200});
    struct Move {
        int track, dx, dy;
    };
    const Move moves[] = {
        {1, 40, 0},  {1, 0, 30},  {1, -25, 0},  {1, 0, -50}, {1, 12, 12},  {1, -12, 12}, {1, 12, -12},
        {1, -12, -12}, {1, 0, 0}, {1, 7, 3},    {1, -3, 7},  {1, 5, -2},   {1, -20, 0},  {1, 20, 0},
        {2, -90, -14}, {1, 8, 18}, {2, 15, 0}, {1, 100, 20}, {2, -1, 0}, {2, 0, 1},  {2, 1, 1},
    };
    ExpectedPicture expected = Expect(Shot());
    for (const Move& move : moves) {
        Point from = Position(move.track), to{from.x + move.dx, from.y + move.dy};
        SCOPED_TRACE(testing::Message() << "track " << move.track << " from " << from << " to " << to);
        form.MoveTrack(move.track, move.dx, move.dy);
        Step(expected, move.track, from, to);
        ExpectShows(expected);
        ASSERT_EQ(Position(move.track), to);
        if (HasFailure()) return;
    }
}

TEST_F(PointerTracks, PositionsClampToTheClientArea) {
    ASSERT_EQ(width, 688);
    ASSERT_EQ(height, 349);
    const int W = width, H = height;
    struct Case {
        Point from;
        int dx, dy;
        Point to;
    };
    const Case cases[] = {
        {{120, 120}, -200, 0, {0, 120}},
        {{120, 120}, -120, 0, {0, 120}},
        {{120, 120}, -121, 0, {0, 120}},
        {{120, 120}, W - 120, 0, {W, 120}},
        {{120, 120}, W - 119, 0, {W, 120}},
        {{120, 120}, W - 121, 0, {W - 1, 120}},
        {{120, 120}, 0, -200, {120, 0}},
        {{120, 120}, 0, -121, {120, 0}},
        {{120, 120}, 0, H - 120, {120, H}},
        {{120, 120}, 0, H - 119, {120, H}},
        {{120, 120}, -500, 5, {0, 125}},
        {{120, 120}, 5, -500, {125, 0}},
        {{120, 120}, W, -H, {W, 0}},
        {{120, 120}, INT_MAX, 0, {W, 120}},
        {{W, H}, INT_MAX, INT_MAX, {W, H}},
        {{0, 0}, INT_MAX, INT_MAX, {W, H}},
        {{120, 120}, INT_MIN, 0, {0, 120}},
        {{W, H}, INT_MIN, INT_MIN, {0, 0}},
        {{0, 0}, INT_MIN, INT_MIN, {0, 0}},
        {{120, 120}, INT_MAX, INT_MIN, {W, 0}},
        {{120, 120}, INT_MIN, INT_MAX, {0, H}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " by (" << c.dx << ", " << c.dy << ")");
        Place(2, c.from);
        form.MoveTrack(2, c.dx, c.dy);
        EXPECT_EQ(Position(2), c.to);
    }
}

// Beyond the right edge a marker is wholly outside the window; on the bottom edge only its upper
// half shows.
TEST_F(PointerTracks, MarkersOnTheEdgesAreClipped) {
    Place(2, {600, 200});
    ExpectedPicture expected = Expect(Shot());
    struct Move {
        int dx, dy;
        Point to;
    };
    const Move moves[] = {{1000, 0, {width, 200}}, {0, 1000, {width, height}}, {-100, 0, {width - 100, height}}, {-30, -30, {width - 130, height - 30}}};
    Point from = Position(2);
    for (const Move& move : moves) {
        SCOPED_TRACE(testing::Message() << "from " << from << " to " << move.to);
        form.MoveTrack(2, move.dx, move.dy);
        Step(expected, 2, from, move.to);
        ExpectShows(expected);
        ASSERT_EQ(Position(2), move.to);
        from = move.to;
    }
}

TEST_F(PointerTracks, BoundsFollowTheClientSize) {
    Place(2, {600, 200});
    Window window = program.FormWindow();
    XResizeWindow(client.display(), window, 500, 300);
    XSync(client.display(), False);
    ASSERT_TRUE(program.PumpUntil([&] { return form.ClientWidth() == 500 && form.ClientHeight() == 300; }));

    // The stored position stays outside until the next step, which starts from it.
    form.MoveTrack(2, -150, 0);
    EXPECT_EQ(Position(2), (Point{450, 200}));
    form.MoveTrack(2, INT_MAX, INT_MAX);
    EXPECT_EQ(Position(2), (Point{500, 300}));

    XResizeWindow(client.display(), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(client.display(), False);
    ASSERT_TRUE(program.PumpUntil([&] { return form.ClientWidth() == width && form.ClientHeight() == height; }));
    form.MoveTrack(2, INT_MAX, INT_MAX);
    EXPECT_EQ(Position(2), (Point{width, height}));
}

TEST_F(PointerTracks, IndexesWithoutATrackChangeNothing) {
    const Point positions[] = {Position(1), Position(2), Position(3)};
    Picture before = Shot();
    std::vector<String> captions;
    for (const auto& control : form.Controls) captions.push_back(control->Caption());
    for (int index : {0, -1, 4, 10}) {
        SCOPED_TRACE(testing::Message() << "mouse index " << index);
        form.MoveTrack(index, 7, -9);
        EXPECT_EQ(Differences(before, Shot(), width, Whole(), kNothing), "");
        for (std::size_t i = 0; i < captions.size(); ++i) EXPECT_EQ(form.Controls[i]->Caption(), captions[i]);
    }
    for (int track = 1; track <= 3; ++track) EXPECT_EQ(Position(track), positions[track - 1]) << "track " << track;
}

// The memo, the edit box and the button are windows of their own: what is drawn on the form
// never shows over them.
TEST_F(PointerTracks, TracksDrawNothingOverTheChildWindows) {
    struct Case {
        const TControl* child;
        Point start;
        std::vector<std::pair<int, int>> moves;
    };
    for (const Case& c : {Case{form.Memo1, {200, 60}, {{30, 20}, {-150, 10}, {0, -45}, {170, 0}, {-9, 40}}},
                          Case{form.Edit1, {470, 92}, {{100, 0}, {-50, 12}, {-40, -6}}},
                          Case{form.btnCopy, {276, 300}, {{60, 15}, {-30, -10}, {0, 12}}}}) {
        SCOPED_TRACE(c.child->Name);
        Place(1, c.start);
        Picture before = Shot();
        for (auto [dx, dy] : c.moves) form.MoveTrack(1, dx, dy);
        EXPECT_EQ(Differences(before, Shot(), width, Whole(), kReadouts), "");
    }
}

TEST_F(PointerTracks, PointerReadoutShowsTheEventsCoordinates) {
    const Point positions[] = {Position(1), Position(2), Position(3)};
    Picture before = Shot();
    struct Case {
        Point pointer;
        const char* text;
    };
    for (const Case& c : {Case{{37, 204}, "X = 37 , 204"}, Case{{-12, 40}, "X = -12 , 40"}, Case{{0, 0}, "X = 0 , 0"},
                          Case{{5000, -700}, "X = 5000 , -700"}}) {
        form.Perform(WM_MOUSEMOVE, 0, PackPoint(c.pointer.x, c.pointer.y));
        EXPECT_EQ(form.Label2->Caption(), c.text);
    }
    EXPECT_EQ(Differences(before, Shot(), width, Whole(), kReadouts), "") << "the pointer readout draws nothing";
    for (int track = 1; track <= 3; ++track) EXPECT_EQ(Position(track), positions[track - 1]) << "track " << track;
}

// A label is opaque: when its text changes it paints its area with the background and then the
// text, over whatever was drawn there. A label whose text stays keeps what was drawn over it.
TEST_F(PointerTracks, ChangedReadoutCoversWhatWasDrawnBeneath) {
    Place(1, {400, 150});
    Place(2, {60, 230});
    WithCleanReadouts();
    form.MoveTrack(2, 0, 90);  // a trail straight down through every readout; Label4 changes
    program.Pump();
    form.MoveTrack(1, 1, 0);   // Label3 changes
    Picture shown = Shot();
    auto trailAt = [&](int y) { return shown[y * width + 60] == Rgb(clGreen); };
    for (const TLabel* label : {form.Label2, form.Label3, form.Label4, form.Label5}) {
        bool repainted = label == form.Label3 || label == form.Label4;
        for (int y = label->Top; y < label->Top + label->Height; ++y) EXPECT_EQ(trailAt(y), !repainted) << label->Name << " row " << y;
    }
    EXPECT_TRUE(trailAt(form.Label3->Top - 1)) << "between the labels the trail stays";
    EXPECT_EQ(Differences(WithCleanReadouts(), shown, width, Rows(*form.Label3), kNothing), "");
}

// The old text's area is painted over too, also where the old text was wider, reached below
// the baseline or to the left of the label.
TEST_F(PointerTracks, ChangedLabelTextLeavesNoTraceOfTheOld) {
    const Rect label2Rows{kReadouts.x, kReadouts.y, kReadouts.width, form.Label3->Top - kReadouts.y};
    const std::pair<const char*, const char*> changes[] = {
        {"X = 125 , Y = 117", "X = 0 , 0"}, {"X = 0 , 0", "X = -2147483648 , 2147483647"},
        {"Wjgy|_", "X = 1 , 1"},            {"jjj", "X = 1 , 1"},
        {"X = 1 , 1", ""},                  {"", "X = 1 , 1"},
    };
    for (auto [old, now] : changes) {
        SCOPED_TRACE(testing::Message() << "from \"" << old << "\" to \"" << now << "\"");
        form.Label2->SetCaption(old);
        WithCleanReadouts();
        form.Label2->SetCaption(now);
        Picture shown = Shot();
        EXPECT_EQ(Differences(WithCleanReadouts(), shown, width, label2Rows, kNothing), "");
    }
}

// A burst of steps changes a readout many times and costs one repaint of it, when the driver
// runs out of events; the picture is the one that drawing each step alone gives.
TEST_F(PointerTracks, BurstOfStepsRepaintsItsReadoutOnce) {
    Place(1, {400, 150});
    Point sentinel{600, 60};
    Place(3, sentinel);
    FillRecorder recorder(program.Display(), program.FormWindow());
    // The fills recorded before track 3's marker shows up at a new place: the program sends that
    // step after everything it sent before, and the server reports requests in order.
    auto fillsSoFar = [&] {
        program.Pump();
        form.MoveTrack(3, 10, 0);
        sentinel.x += 10;
        program.Pump();
        const Rect mark{sentinel.x, sentinel.y - 3, 6, 6};
        auto& fills = recorder.Fills();
        auto found = fills.end();
        EXPECT_TRUE(program.PumpUntil([&] {
            recorder.Process();
            found = std::find_if(fills.begin(), fills.end(), [&](const Rect& fill) { return fill.Meets(mark); });
            return found != fills.end();
        }));
        std::vector<Rect> before(fills.begin(), found);
        fills.erase(fills.begin(), found);
        return before;
    };
    auto count = [](const std::vector<Rect>& fills, const Rect& area) {
        return std::count_if(fills.begin(), fills.end(), [&](const Rect& fill) { return fill.Meets(area); });
    };
    fillsSoFar();

    ExpectedPicture expected = Expect(Shot());
    Point at{400, 150};
    for (int i = 0; i < 20; ++i) {
        Point to{at.x + (i % 2 ? -3 : 5), at.y + 1};
        form.MoveTrack(1, to.x - at.x, to.y - at.y);
        Step(expected, 1, at, to);
        at = to;
    }
    std::vector<Rect> fills = fillsSoFar();
    EXPECT_EQ(count(fills, Rows(*form.Label3)), 1);
    EXPECT_EQ(count(fills, Rows(*form.Label4)), 0);
    Step(expected, 3, {sentinel.x - 10, sentinel.y}, sentinel);
    ExpectShows(expected);
    EXPECT_EQ(form.Label3->Caption(), "X = 420 , Y = 170");
}

// Without a backing store, a part of the window that was covered shows only the background and
// the controls once uncovered; labels keep their texts and tracks their positions, and a step of
// a track whose marker was wiped draws that marker again where it was.
TEST_F(PointerTracks, UncoveredPartShowsOnlyBackgroundAndControls) {
    // Trails and markers inside the part that will be covered, and none over Label6 there.
    const Rect covered{280, 150, 190, 180};
    Place(1, {300, 180});
    Place(2, {440, 220});
    program.Pump();
    XClearArea(client.display(), program.FormWindow(), covered.x, covered.y, covered.width, covered.height, True);
    XSync(client.display(), False);
    form.MoveTrack(1, 21, 6);
    form.MoveTrack(2, -30, 15);
    Picture before = Shot();
    ASSERT_TRUE(program.PumpUntil([&] { return HasText(before = Shot(), *form.Label6); }));
    std::vector<String> captions;
    for (const auto& control : form.Controls) captions.push_back(control->Caption());

    XClient::Geometry window = client.GetGeometry(program.FormWindow());
    Display* display = client.display();
    Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), window.x + covered.x, window.y + covered.y, covered.width,
                                       covered.height, 0, 0, BlackPixel(display, DefaultScreen(display)));
    XMapRaised(display, cover);
    XSync(display, False);
    XDestroyWindow(display, cover);
    XSync(display, False);

    ExpectedPicture expected = Expect(before);
    expected.Fill(covered, kBackground);
    const Rect label6Rows{covered.x, form.Label6->Top, covered.width, form.Label6->Height};
    expected.Copy(before, label6Rows);
    ExpectShows(expected);
    for (std::size_t i = 0; i < captions.size(); ++i) EXPECT_EQ(form.Controls[i]->Caption(), captions[i]);
    EXPECT_EQ(Position(1), (Point{321, 186}));

    // Track 2's marker was wiped: its next step draws it again instead of removing it.
    ASSERT_EQ(Position(2), (Point{410, 235}));
    form.MoveTrack(2, -21, 6);
    Step(expected, 2, {410, 235}, {389, 241});
    ExpectShows(expected);
}

// The real pointer, moved by the server's test extension, over the form and over the memo.
TEST_F(PointerTracks, PointerMotionOverTheWindowShowsClientCoordinates) {
    XClient::Geometry window = client.GetGeometry(program.FormWindow());
    for (Point pointer : {Point{37, 204}, Point{50, 50}, Point{width - 1, height - 1}}) {
        XTestFakeMotionEvent(client.display(), -1, window.x + pointer.x, window.y + pointer.y, CurrentTime);
        XSync(client.display(), False);
        String text = "X = " + std::to_string(pointer.x) + " , " + std::to_string(pointer.y);
        EXPECT_TRUE(program.PumpUntil([&] { return form.Label2->Caption() == text; })) << form.Label2->Caption() << " for " << pointer;
    }
}

}  // namespace
