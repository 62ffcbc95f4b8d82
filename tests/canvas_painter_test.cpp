// The Wayland driver paints the controls on its canvas in memory with exactly the pixels the X11
// driver paints on a real X server, at every scale, and nothing outside the rectangle it is
// given; what a scaled control must look like; a memo brought up to date by moving its rows and
// drawing the new ones shows what it shows painted whole.
#include "canvas_painter.h"
#include "memo_view.h"

// clang-format off: Xlib's macros break GoogleTest's headers when they come first.
#include <gtest/gtest.h>
#include "x11_control_painter.h"
// clang-format on

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "uniform_blocks.h"
#include "xvfb.h"

namespace {

// Both painters start on a picture of this colour.
constexpr TColor kBackground = clBtnFace;
// The canvas reaches this far past the control on every side, to show nothing is painted there.
constexpr int kMargin = 5;

struct Look {
    const char* name;
    ControlKind kind;
    bool enabled;
    std::vector<String> texts;  // the caption, or a memo's lines
    int width, height;          // a label's: of the picture it stands on
    TFont font = {};
};

const TFont kMagenta{.Color = clFuchsia};
const TFont kSerif{.Name = "DejaVu Serif", .Height = -16};
// A face that maps control characters to glyphs of its own, which Xft does not draw: it draws the
// missing-glyph box for them.
const TFont kNoto{.Name = "Noto Sans", .Height = -13};

const Look kLooks[] = {
    {"label", ControlKind::Label, true, {"Label2: X 123 Y -45"}, 140, 24, kMagenta},
    {"label whose glyphs' ink overlaps", ControlKind::Label, true, {"Virtual core pointer"}, 140, 24},
    {"label with non-ASCII text", ControlKind::Label, true, {"Maus \xc3\x9c\xc3\xa9 \xe2\x82\xac jq"}, 140, 24},
    {"label whose glyphs' ink overlaps: two combining accents on one letter", ControlKind::Label, true, {"Cafe\xcc\x81\xcc\x81 fj"}, 140, 24,
     kSerif},
    {"label with characters the face lacks", ControlKind::Label, true, {"Tab\there\r\x01\x7f"}, 140, 24, kNoto},
    {"button", ControlKind::Button, true, {"Copy"}, 75, 25},
    {"disabled button", ControlKind::Button, false, {"Copy"}, 75, 25},
    {"button in a larger font", ControlKind::Button, true, {"Copy all"}, 90, 30, kSerif},
    {"edit box", ControlKind::Edit, true, {"Edit1"}, 121, 21},
    {"disabled edit box", ControlKind::Edit, false, {"Edit1 \xc3\xa9"}, 121, 21},
    {"memo with wrapped lines",
     ControlKind::Memo,
     true,
     {"Device 0: Virtual core pointer, a name long enough to wrap", "\xc3\x9c\xc3\xa9 mouse, 0x00000001", "1 0000 0000 0000"},
     185,
     60},
    {"disabled memo", ControlKind::Memo, false, {"raw_input_init() failed", "Device 3: Logitech USB Optical Mouse"}, 150, 45},
};

std::unique_ptr<TControl> Make(const Look& look) {
    std::unique_ptr<TControl> control;
    if (look.kind == ControlKind::Memo) {
        auto memo = std::make_unique<TMemo>();
        for (const String& line : look.texts) memo->Lines->Add(line);
        control = std::move(memo);
    } else {
        control = std::make_unique<TControl>(look.kind);
        control->SetCaption(look.texts.front());
    }
    control->Enabled = look.enabled;
    control->Font = look.font;
    if (look.kind == ControlKind::Label) {
        control->Left = 3, control->Top = 4;
    } else {
        control->Width = look.width, control->Height = look.height;
    }
    return control;
}

// Paints a control as its driver does: a label on the form, white behind it to show its bounds.
void Paint(ControlPainter& painter, const TControl& control) {
    switch (control.Kind) {
    case ControlKind::Label: PaintLabel(painter, control, clWhite, LabelBounds(painter, control)); break;
    case ControlKind::Button: PaintButton(painter, control); break;
    case ControlKind::Edit: PaintEdit(painter, control); break;
    case ControlKind::Memo: PaintMemo(painter, static_cast<const TMemo&>(control)); break;
    }
}

const SurfaceScale kScales[] = {SurfaceScale{}, SurfaceScale::In120ths(180), SurfaceScale::In120ths(240)};

std::string ScaleName(SurfaceScale scale) { return "at " + std::to_string(scale.Factor()).substr(0, 3) + "x"; }

class CanvasPainterTest : public ::testing::Test {
protected:
    // The pixels painted by the X11 painter on a pixmap of width × height units at a scale, row by row.
    std::vector<std::uint32_t> PaintedByX(int width, int height, const TControl& control, SurfaceScale scale = {}) {
        Display* display = connection_.display;
        const ScaledArea area(scale, width, height);
        width = area.x.Pixels(), height = area.y.Pixels();
        const Pixmap pixmap = XCreatePixmap(display, connection_.Root(), static_cast<unsigned>(width), static_cast<unsigned>(height),
                                            static_cast<unsigned>(DefaultDepth(display, connection_.screen)));
        const GC gc = XCreateGC(display, pixmap, 0, nullptr);
        XftDraw* text = XftDrawCreate(display, pixmap, DefaultVisual(display, connection_.screen), DefaultColormap(display, connection_.screen));
        X11ControlPainter painter(connection_, pixmap, text, gc, area);
        painter.Fill(kBackground, 0, 0, area.x.Units(), area.y.Units());
        Paint(painter, control);
        XImage* image = XGetImage(display, pixmap, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
        XDestroyImage(image);
        XftDrawDestroy(text);
        XFreeGC(display, gc);
        XFreePixmap(display, pixmap);
        return pixels;
    }

    Xvfb xvfb_;
    const int displaySet_ = setenv("DISPLAY", xvfb_.Display().c_str(), 1);
    Connection connection_;
    GlyphFonts fonts_;
};

std::string Where(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Each kind of control, painted by the X11 painter on an X pixmap and by the canvas painter in
// the middle of a larger canvas, clipped to the control, at each scale: the control's pixels
// equal, exactly, and the canvas around it untouched.
TEST_F(CanvasPainterTest, PaintsTheControlsAsTheX11DriverDoes) {
    for (SurfaceScale scale : kScales)
        for (const Look& look : kLooks) {
            const std::unique_ptr<TControl> control = Make(look);
            const std::vector<std::uint32_t> drawn = PaintedByX(look.width, look.height, *control, scale);
            PixelCanvas canvas(look.width + 2 * kMargin, look.height + 2 * kMargin, kBackground, scale);
            const ScaledArea area = canvas.Area().Part(kMargin, kMargin, look.width, look.height);
            const PixelRect box{area.x.Start(), area.y.Start(), area.x.Pixels(), area.y.Pixels()};
            {
                CanvasPainter painter(canvas, fonts_, area, box);
                Paint(painter, *control);
            }
            std::string difference;
            for (int y = 0; y < canvas.Height() && difference.empty(); ++y)
                for (int x = 0; x < canvas.Width() && difference.empty(); ++x) {
                    const int cx = x - box.x, cy = y - box.y;
                    const bool inside = cx >= 0 && cy >= 0 && cx < box.width && cy < box.height;
                    const std::uint32_t expected = inside ? drawn[static_cast<std::size_t>(cy) * box.width + cx] : PixelOf(kBackground);
                    if (canvas.Pixel(x, y) == expected) continue;
                    std::ostringstream text;
                    text << std::hex << "at " << Where(cx, cy) << (inside ? " X paints " : " outside the control: ") << expected
                         << ", the canvas " << canvas.Pixel(x, y);
                    difference = text.str();
                }
            EXPECT_EQ(difference, "") << look.name << " " << ScaleName(scale);
        }
}

// At an integer scale N, the fills and edges are the 1× pixels as N × N blocks: controls without
// text, painted at 1× and at N.
TEST_F(CanvasPainterTest, ScaledEdgesAreTheOneTimesPixelsAsBlocks) {
    const Look plain[] = {{"memo", ControlKind::Memo, true, {}, 60, 33},
                          {"disabled memo", ControlKind::Memo, false, {}, 41, 20},
                          {"button", ControlKind::Button, true, {""}, 75, 25},
                          {"edit box", ControlKind::Edit, true, {""}, 31, 21}};
    for (int n : {2, 3})
        for (const Look& look : plain) {
            const std::unique_ptr<TControl> control = Make(look);
            PixelCanvas unit(look.width, look.height, kBackground), scaled(look.width, look.height, kBackground, SurfaceScale::In120ths(n * 120));
            for (PixelCanvas* canvas : {&unit, &scaled}) {
                CanvasPainter painter(*canvas, fonts_, canvas->Area(), {0, 0, canvas->Width(), canvas->Height()});
                Paint(painter, *control);
            }
            ASSERT_EQ(scaled.Width(), n * look.width);
            int wrong = 0;
            for (int y = 0; y < scaled.Height(); ++y)
                for (int x = 0; x < scaled.Width(); ++x) wrong += scaled.Pixel(x, y) != unit.Pixel(x / n, y / n);
            EXPECT_EQ(wrong, 0) << look.name << " at " << n << "x";
        }
}

// At 1.5 a memo's sunken edge is as wide on the right and at the bottom as on the left and at
// the top, colour band for colour band, wherever the memo stands and whatever its size: counted
// from each side across the middle of the memo.
TEST_F(CanvasPainterTest, EdgesAreEquallyWideOnEverySideAtAFractionalScale) {
    const int boxes[][4] = {{8, 9, 185, 60}, {7, 8, 184, 61}, {3, 4, 41, 20}, {4, 3, 40, 21}};
    for (auto [left, top, width, height] : boxes) {
        TMemo memo;
        memo.Width = width, memo.Height = height;
        PixelCanvas canvas(left + width + 5, top + height + 5, kBackground, SurfaceScale::In120ths(180));
        const ScaledArea area = canvas.Area().Part(left, top, width, height);
        {
            CanvasPainter painter(canvas, fonts_, area, {0, 0, canvas.Width(), canvas.Height()});
            PaintMemo(painter, memo);
        }
        // The widths of the first bands of colour met going in from (x, y) by (dx, dy).
        const auto bands = [&](int x, int y, int dx, int dy) {
            std::vector<int> widths;
            std::uint32_t colour = canvas.Pixel(x, y);
            int width = 0;
            for (; widths.size() < 2; x += dx, y += dy, ++width)
                if (canvas.Pixel(x, y) != colour) widths.push_back(width), width = 0, colour = canvas.Pixel(x, y);
            return widths;
        };
        const int middleX = area.x.Start() + area.x.Pixels() / 2, middleY = area.y.Start() + area.y.Pixels() / 2;
        const int right = area.x.Start() + area.x.Pixels() - 1, bottom = area.y.Start() + area.y.Pixels() - 1;
        const std::vector<int> fromLeft = bands(area.x.Start(), middleY, 1, 0), fromTop = bands(middleX, area.y.Start(), 0, 1);
        EXPECT_EQ(bands(right, middleY, -1, 0), fromLeft) << "memo at " << left << ", " << top << " of " << width << " x " << height;
        EXPECT_EQ(bands(middleX, bottom, 0, -1), fromTop) << "memo at " << left << ", " << top << " of " << width << " x " << height;
        EXPECT_EQ(fromLeft, fromTop) << "memo at " << left << ", " << top << " of " << width << " x " << height;
    }
}

// At 2×, a memo's text is rendered at twice its size, not doubled: few of the 2 × 2 blocks it
// inks are one colour, where the 1× text enlarged has every one; and it stands where the 1×
// text's rows stand, doubled.
TEST_F(CanvasPainterTest, ScaledTextIsRenderedAtItsScaledSize) {
    TMemo memo;
    memo.Width = 185, memo.Height = 60;
    for (const char* line : {"Mouse: num 1, usFlags=0000 ulButtons=0000", "lLastX=0005 lLastY=fffffffd", "1 65537  Mouse"}) memo.Lines->Add(line);
    PixelCanvas unit(185, 60, clWhite), scaled(185, 60, clWhite, SurfaceScale::In120ths(240));
    for (PixelCanvas* canvas : {&unit, &scaled}) {
        CanvasPainter painter(*canvas, fonts_, canvas->Area(), {0, 0, canvas->Width(), canvas->Height()});
        PaintMemo(painter, memo);
    }
    // Inside the memo's edges, where only the text is.
    const int inside = 4;
    const BlockCount crisp = UniformBlocks([&](int x, int y) { return scaled.Pixel(x, y); }, 2 * inside, 2 * inside,
                                           scaled.Width() - 4 * inside, scaled.Height() - 4 * inside, PixelOf(clWhite));
    const BlockCount doubled = UniformBlocks([&](int x, int y) { return unit.Pixel(x / 2, y / 2); }, 2 * inside, 2 * inside,
                                             scaled.Width() - 4 * inside, scaled.Height() - 4 * inside, PixelOf(clWhite));
    EXPECT_GT(crisp.inked, 500);
    EXPECT_LT(crisp.Share(), 0.5) << crisp.uniform << " of " << crisp.inked << " blocks uniform";
    EXPECT_EQ(doubled.Share(), 1.0);
    std::printf("uniform 2x2 blocks of the memo's text at 2x: %d of %d (%.1f %%); the 1x text doubled: %d of %d\n", crisp.uniform,
                crisp.inked, 100 * crisp.Share(), doubled.uniform, doubled.inked);
    // Each 1× row's ink and the scaled row's lie in the same band of rows, doubled.
    const auto inkedRows = [](const PixelCanvas& canvas, int n) {
        std::vector<bool> rows(static_cast<std::size_t>(canvas.Height() / n));
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 4 * n; x < canvas.Width() - 4 * n; ++x)
                if (canvas.Pixel(x, y) != PixelOf(clWhite)) rows[static_cast<std::size_t>(y / n)] = true;
        return rows;
    };
    const std::vector<bool> unitRows = inkedRows(unit, 1), scaledRows = inkedRows(scaled, 2);
    int differing = 0;
    for (std::size_t y = 0; y < unitRows.size(); ++y) differing += unitRows[y] != scaledRows[y];
    EXPECT_LE(differing, 3) << "the scaled text's rows stand apart from the 1x text's";
}

// A memo's rows wrap where the X11 driver's do: the same width for every first byte, control
// characters and characters the face lacks among them.
TEST_F(CanvasPainterTest, CharacterWidthsAreTheX11Drivers) {
    for (const TFont& font : {TFont{}, kSerif, TFont{"DejaVu Sans Mono", -12}, kNoto}) {
        const CharWidths& x11 = connection_.Widths(connection_.Loaded(font));
        const CharWidths& canvas = fonts_.Widths(font);
        for (int i = 0; i < 256; ++i) EXPECT_EQ(canvas[i], x11[i]) << font.Name << " " << font.Height << ", byte " << i;
    }
}

// A clip whose left and top edges cut the button's edges and whose right and bottom edges cut
// through its text: inside it the pixels of the whole button, outside it nothing, and damage
// only inside it.
TEST_F(CanvasPainterTest, PaintsNothingOutsideItsClip) {
    TControl button(ControlKind::Button);
    button.SetCaption("Copy all");
    button.Width = 90, button.Height = 30;
    button.Font = kSerif;
    constexpr int kX = 7, kY = 4;  // where the button stands on the canvas
    PixelCanvas whole(120, 40, kBackground), clipped(120, 40, kBackground);
    const ScaledArea area = whole.Area().Part(kX, kY, button.Width, button.Height);
    {
        CanvasPainter painter(whole, fonts_, area, {0, 0, 120, 40});
        PaintButton(painter, button);
    }
    const TextExtents ink = fonts_.Font(button.Font).Measure(button.Caption());
    const int textLeft = (button.Width - ink.advance) / 2;
    const int textTop = (button.Height - fonts_.Font(button.Font).Ascent() - fonts_.Font(button.Font).Descent()) / 2;
    const PixelRect clip{kX + 1, kY + 1, textLeft + ink.width / 2, textTop + fonts_.Font(button.Font).Ascent() - ink.y / 2};
    {
        CanvasPainter painter(clipped, fonts_, area, clip);
        PaintButton(painter, button);
    }
    bool inkCut = false;  // text that the clip keeps out
    for (int y = 0; y < whole.Height(); ++y)
        for (int x = 0; x < whole.Width(); ++x) {
            const bool inside = x >= clip.x && y >= clip.y && x < clip.x + clip.width && y < clip.y + clip.height;
            EXPECT_EQ(clipped.Pixel(x, y), inside ? whole.Pixel(x, y) : PixelOf(kBackground)) << Where(x, y);
            inkCut = inkCut || (!inside && x < kX + button.Width - 2 && y < kY + button.Height - 2 && whole.Pixel(x, y) == PixelOf(clBlack));
        }
    EXPECT_TRUE(inkCut) << "the clip cuts no text";
    for (const PixelRect& rect : clipped.TakeDamage())
        EXPECT_TRUE(rect.x >= clip.x && rect.y >= clip.y && rect.x + rect.width <= clip.x + clip.width &&
                    rect.y + rect.height <= clip.y + clip.height)
            << "damage at " << Where(rect.x, rect.y) << " of " << rect.width << " x " << rect.height;

    // Once the painter has gone, the canvas is whole again.
    clipped.Fill(clRed, 0, 0, 120, 40);
    EXPECT_EQ(clipped.Pixel(0, 0), PixelOf(clRed));
    EXPECT_EQ(clipped.Pixel(119, 39), PixelOf(clRed));
}

}  // namespace

namespace {

// A driver's picture to paint on at a scale, with the painter that paints on it, and its pixels
// row by row.
class PaintedSurface {
public:
    virtual ~PaintedSurface() = default;
    virtual ControlPainter& Painter() = 0;
    virtual int Width() const = 0;
    virtual std::vector<std::uint32_t> Pixels() const = 0;
};

// The X11 painter's: a pixmap of width × height units, of the background colour at first.
class XPicture : public PaintedSurface {
public:
    XPicture(Connection& connection, int width, int height, SurfaceScale scale)
        : display_(connection.display),
          area_(scale, width, height),
          pixmap_(XCreatePixmap(display_, connection.Root(), static_cast<unsigned>(area_.x.Pixels()), static_cast<unsigned>(area_.y.Pixels()),
                                static_cast<unsigned>(DefaultDepth(display_, connection.screen)))),
          gc_(XCreateGC(display_, pixmap_, 0, nullptr)),
          text_(XftDrawCreate(display_, pixmap_, DefaultVisual(display_, connection.screen), DefaultColormap(display_, connection.screen))),
          painter_(connection, pixmap_, text_, gc_, area_) {
        painter_.Fill(kBackground, 0, 0, width, height);
    }
    ~XPicture() override {
        XftDrawDestroy(text_);
        XFreeGC(display_, gc_);
        XFreePixmap(display_, pixmap_);
    }
    ControlPainter& Painter() override { return painter_; }
    int Width() const override { return area_.x.Pixels(); }
    std::vector<std::uint32_t> Pixels() const override {
        const int width = area_.x.Pixels(), height = area_.y.Pixels();
        XImage* image = XGetImage(display_, pixmap_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
        XDestroyImage(image);
        return pixels;
    }

private:
    Display* display_;
    const ScaledArea area_;
    Pixmap pixmap_;
    GC gc_;
    XftDraw* text_;
    X11ControlPainter painter_;
};

// The canvas painter's: a control of width × height units in the middle of a larger canvas, its
// painter clipped to the control, or to the clip given.
class CanvasPicture : public PaintedSurface {
public:
    CanvasPicture(GlyphFonts& fonts, int width, int height, SurfaceScale scale, std::optional<PixelRect> clip = std::nullopt)
        : canvas_(width + 2 * kMargin, height + 2 * kMargin, kBackground, scale),
          area_(canvas_.Area().Part(kMargin, kMargin, width, height)),
          painter_(canvas_, fonts, area_, clip.value_or(PixelRect{area_.x.Start(), area_.y.Start(), area_.x.Pixels(), area_.y.Pixels()})) {}
    ControlPainter& Painter() override { return painter_; }
    PixelCanvas& Canvas() { return canvas_; }
    int Width() const override { return canvas_.Width(); }
    std::vector<std::uint32_t> Pixels() const override {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < canvas_.Height(); ++y) pixels.insert(pixels.end(), canvas_.Row(y), canvas_.Row(y) + canvas_.Width());
        return pixels;
    }

private:
    PixelCanvas canvas_;
    const ScaledArea area_;
    CanvasPainter painter_;
};

// Paints through another painter, counting the rows of text drawn and the moves.
class CountingPainter : public ControlPainter {
public:
    explicit CountingPainter(ControlPainter& painter) : painter_(painter) {}
    void Fill(TColor color, int x, int y, int width, int height) override { painter_.Fill(color, x, y, width, height); }
    void Text(const TFont& font, TColor color, int x, int top, std::string_view text) override {
        ++texts;
        painter_.Text(font, color, x, top, text);
    }
    int Ascent(const TFont& font) override { return painter_.Ascent(font); }
    int Descent(const TFont& font) override { return painter_.Descent(font); }
    TextExtents Measure(const TFont& font, std::string_view text) override { return painter_.Measure(font, text); }
    const CharWidths& Widths(const TFont& font) override { return painter_.Widths(font); }
    bool ScrollUp(int x, int y, int width, int height, int distance) override {
        ++scrolls;
        return painter_.ScrollUp(x, y, width, height, distance);
    }
    bool Scaled() const override { return painter_.Scaled(); }

    int texts = 0, scrolls = 0;

private:
    ControlPainter& painter_;
};

constexpr int kMemoRows = 5;  // the memo is as high as these rows and a little more
constexpr int kMemoWidth = 300;
const String kRecord =
    "Mouse: num 1, usFlags=0000 ulButtons=0000 usButtonFlags=0000 usButtonData=0000 ulRawButtons=0000 lLastX=0005 "
    "lLastY=fffffffd ulExtraInformation=0000";
const std::vector<String> kFull = {"0 4  Mouse", "Amouse[0] = 4", "1 6  Mouse", "Amouse[1] = 6", "2 5  Keyboard", "3 7  Keyboard"};

// A glyph of the serif font whose ink rises above the font's ascent, out of its row; and a font
// whose 'j' reaches further left of its pen than the margin between the text and the memo's edge.
const char* const kAboveTheRow = "\xc7\xba";
const TFont kLargeSerif{.Name = "DejaVu Serif", .Height = -30};

struct MemoStep {
    std::vector<String> added;
    // Whether the paint after the entries were added paints the memo whole (at 1× and 2×): none
    // where either may be right (it depends on the font's ink).
    std::optional<bool> whole;
};

struct ScrollCase {
    const char* name;
    std::vector<String> before;  // the memo's entries at its first paint, which is whole
    std::vector<MemoStep> steps;
    bool enabled = false;  // the program's memo is disabled
    TFont font = {};
};

const ScrollCase kScrollCases[] = {
    {"a row into a full memo", kFull, {{{"Mouse: num 1"}, false}}},
    {"an entry that wraps", kFull, {{{kRecord}, false}}},
    {"an entry that ends in a line end, its last row empty", kFull, {{{kRecord + "\r\n"}, false}}, true},
    {"rows that overfill a memo not yet full", {"0 4  Mouse"}, {{{"a", "b", "c", "d", "e"}, false}}},
    {"rows below a memo's few", {"0 4  Mouse"}, {{{"a", "b"}, false}}},
    {"more rows than the memo shows", {"0 4  Mouse", "1 6  Mouse"}, {{{"a", "b", kRecord, "c", "d"}, true}}},
    {"paint after paint", kFull, {{{"a"}, false}, {{kRecord, "b"}, false}, {{}, false}, {{"c", "d", "e", "f", "g", "h"}, true}, {{"i"}, false}}},
    {"a row of other than ASCII", kFull, {{{"Maus \xc3\x9c\xc3\xa9 \xe2\x82\xac jq"}, std::nullopt}, {{"a"}, std::nullopt}}},
    {"a row whose ink rises out of its place, until it has scrolled away",
     kFull,
     {{{kAboveTheRow}, true}, {{"a", "b", "c", "d"}, true}, {{"e"}, true}, {{"f"}, std::nullopt}},
     false,
     kSerif},
    {"a font whose ink reaches into the edge", kFull, {{{"jab"}, true}, {{"a"}, true}}, true, kLargeSerif},
};

std::unique_ptr<TMemo> MakeMemo(const ScrollCase& c, GlyphFonts& fonts) {
    const int rowHeight = fonts.Font(c.font).Ascent() + fonts.Font(c.font).Descent();
    auto memo = std::make_unique<TMemo>();
    memo->Font = c.font;
    memo->Width = kMemoWidth;
    // The edge, the rows, and part of another row that the memo does not show.
    memo->Height = 2 * 2 + kMemoRows * rowHeight + rowHeight / 2;
    memo->Enabled = c.enabled;
    for (const String& entry : c.before) memo->Lines->Add(entry);
    return memo;
}

// The rows of the memo's entries from the first given, as many as it shows.
int Rows(ControlPainter& painter, const TMemo& memo, int firstEntry = 0) {
    const MemoBox box = MemoBoxOf(painter, memo);
    return static_cast<int>(MemoRows(*memo.Lines, painter.Widths(memo.Font), box.textWidth, box.rows, firstEntry).size());
}

// The first difference between two pictures of a width, or nothing.
std::string Difference(const std::vector<std::uint32_t>& whole, const std::vector<std::uint32_t>& inSteps, int width) {
    for (std::size_t i = 0; i < whole.size() && i < inSteps.size(); ++i)
        if (whole[i] != inSteps[i]) {
            std::ostringstream text;
            text << std::hex << "at " << Where(static_cast<int>(i) % width, static_cast<int>(i) / width) << " painted whole " << whole[i]
                 << ", in steps " << inSteps[i];
            return text.str();
        }
    return whole.size() == inSteps.size() ? "" : "pictures of different sizes";
}

}  // namespace

// Each driver's memo painted at first, then brought up to date after entries came, step by
// step, at each scale: after each paint, the same pixels as the memo painted whole with the
// same entries. At 1× and 2× a paint draws only the new entries' rows, unless they fill the memo
// or a row's ink leaves its place; at 1.5× the rows' edges round apart, and the memo is painted
// whole whenever rows would move.
TEST_F(CanvasPainterTest, MemoBroughtUpToDateEqualsTheMemoPaintedWhole) {
    // The fonts are as the cases that leave their places take them.
    const GlyphFont& serif = fonts_.Font(kSerif);
    ASSERT_GT(serif.Measure(kAboveTheRow).y, serif.Ascent());
    ASSERT_GT(fonts_.Font(kLargeSerif).Measure("j").x, 2);
    using MakeSurface = std::function<std::unique_ptr<PaintedSurface>(int width, int height, SurfaceScale scale)>;
    const std::pair<const char*, MakeSurface> drivers[] = {
        {"X11", [&](int width, int height, SurfaceScale scale) { return std::make_unique<XPicture>(connection_, width, height, scale); }},
        {"canvas", [&](int width, int height, SurfaceScale scale) { return std::make_unique<CanvasPicture>(fonts_, width, height, scale); }},
    };
    for (SurfaceScale scale : kScales)
        for (const ScrollCase& c : kScrollCases)
            for (const auto& [driver, make] : drivers) {
                SCOPED_TRACE(std::string(driver) + " " + ScaleName(scale) + ": " + c.name);
                const std::unique_ptr<TMemo> memo = MakeMemo(c, fonts_), whole = MakeMemo(c, fonts_);
                const std::unique_ptr<PaintedSurface> surface = make(memo->Width, memo->Height, scale);
                MemoView view;
                view.Paint(surface->Painter(), *memo);
                for (std::size_t s = 0; s < c.steps.size(); ++s) {
                    const MemoStep& step = c.steps[s];
                    const int firstNew = memo->Lines->Count();
                    for (const String& entry : step.added) memo->Lines->Add(entry), whole->Lines->Add(entry);
                    CountingPainter counting(surface->Painter());
                    view.Paint(counting, *memo);
                    if (step.whole && scale.Integral()) {
                        EXPECT_EQ(counting.texts, *step.whole ? Rows(counting, *memo) : Rows(counting, *memo, firstNew)) << "step " << s;
                        EXPECT_LE(counting.scrolls, 1) << "step " << s;
                    }
                    const std::unique_ptr<PaintedSurface> wholeSurface = make(whole->Width, whole->Height, scale);
                    PaintMemo(wholeSurface->Painter(), *whole);
                    EXPECT_EQ(Difference(wholeSurface->Pixels(), surface->Pixels(), surface->Width()), "") << "step " << s;
                }
            }
}

// A memo cut by its clip (a window smaller than the layout) cannot move rows it does not hold:
// it is painted whole within the clip, and nothing outside it.
TEST_F(CanvasPainterTest, MemoCutByItsClipIsPaintedWhole) {
    const ScrollCase& c = kScrollCases[0];
    const std::unique_ptr<TMemo> memo = MakeMemo(c, fonts_), whole = MakeMemo(c, fonts_);
    whole->Lines->Add("Mouse: num 1");
    const int rowHeight = fonts_.Font(c.font).Ascent() + fonts_.Font(c.font).Descent();
    // The clip leaves out the memo's lowest rows and its right part.
    const PixelRect clip{kMargin, kMargin, memo->Width / 2, memo->Height - 2 * rowHeight};
    CanvasPicture wholeSurface(fonts_, memo->Width, memo->Height, {}, clip), surface(fonts_, memo->Width, memo->Height, {}, clip);
    PaintMemo(wholeSurface.Painter(), *whole);
    MemoView view;
    view.Paint(surface.Painter(), *memo);
    surface.Canvas().TakeDamage();
    memo->Lines->Add("Mouse: num 1");
    CountingPainter counting(surface.Painter());
    view.Paint(counting, *memo);
    EXPECT_EQ(counting.scrolls, 1);
    EXPECT_EQ(counting.texts, kMemoRows) << "painted whole";
    EXPECT_EQ(Difference(wholeSurface.Pixels(), surface.Pixels(), surface.Width()), "");
    for (const PixelRect& rect : surface.Canvas().TakeDamage())
        EXPECT_TRUE(rect.x >= clip.x && rect.y >= clip.y && rect.x + rect.width <= clip.x + clip.width && rect.y + rect.height <= clip.y + clip.height)
            << "damage at " << Where(rect.x, rect.y) << " of " << rect.width << " x " << rect.height;
}

namespace {

// Fills and texts painted in turn, at the painter's units.
struct TextCase {
    const char* name;
    std::function<void(ControlPainter&)> paint;
};

constexpr int kTextWidth = 150, kTextHeight = 40;
const TFont kOverlapping{.Name = "DejaVu Serif", .Height = -16};

const TextCase kTextCases[] = {
    {"a text on its fill, then on fills of other colours",
     [](ControlPainter& painter) {
         painter.Fill(clWhite, 0, 0, kTextWidth, 20);
         painter.Text({}, clBlack, 2, 2, "Mouse: num 1 X");
         painter.Fill(clBtnFace, 0, 20, kTextWidth, 20);
         painter.Text({}, clBlack, 2, 22, "Mouse: num 1 X");
         painter.Fill(RGBColor(0, 0, 128), 0, 0, kTextWidth, 20);
         painter.Text({}, RGBColor(255, 255, 0), 2, 2, "Mouse: num 1 X");
     }},
    {"a text drawn again over itself and over another text",
     [](ControlPainter& painter) {
         painter.Fill(clWhite, 0, 0, kTextWidth, kTextHeight);
         painter.Text({}, clBlack, 2, 2, "Mouse: num 1");
         painter.Text({}, clBlack, 2, 2, "Mouse: num 1");
         painter.Text({}, clRed, 5, 6, "Mouse: num 1");
     }},
    {"a text across the edge of its fill",
     [](ControlPainter& painter) {
         painter.Fill(clWhite, 0, 0, 40, 12);
         painter.Text({}, clBlack, 2, 4, "Mouse: num 1");
     }},
    {"a text on a fill crossed by another fill",
     [](ControlPainter& painter) {
         painter.Fill(clWhite, 0, 0, kTextWidth, kTextHeight);
         painter.Fill(clRed, 30, 0, 3, kTextHeight);
         painter.Text({}, clBlack, 2, 2, "Mouse: num 1");
         painter.Fill(clWhite, 0, 0, kTextWidth, kTextHeight);
         painter.Fill(clRed, 0, 0, kTextWidth, 9);
         painter.Text({}, clBlack, 2, 2, "Mouse: num 1");
     }},
    {"a text within a sunken edge",
     [](ControlPainter& painter) {
         TMemo memo;
         memo.Width = kTextWidth, memo.Height = kTextHeight;
         memo.Lines->Add("Amouse[1] = 6");
         memo.Lines->Add("Mouse: num 1");
         PaintMemo(painter, memo);
     }},
    {"texts past the control's edges",
     [](ControlPainter& painter) {
         painter.Fill(clWhite, -10, -10, kTextWidth + 20, kTextHeight + 20);
         painter.Text({}, clBlack, -4, -5, "jMouse: num 1 Wyq");
         painter.Text({}, clBlack, kTextWidth - 30, kTextHeight - 8, "Wjyq gW");
     }},
    {"glyphs whose ink overlaps on a fill",
     [](ControlPainter& painter) {
         painter.Fill(clWhite, 0, 0, kTextWidth, kTextHeight);
         painter.Text(kOverlapping, clBlack, 2, 2, "Virtual fj W\xcc\x81\xcc\x81 ffi");
         painter.Text({}, clBlack, 2, 20, "Virtual core pointer");
     }},
};

// The X11 painter's picture against the canvas's part that stands for the control, and the
// canvas's background around it: the first difference, or nothing.
std::string Difference(const XPicture& x, CanvasPicture& canvas, SurfaceScale scale) {
    const std::vector<std::uint32_t> drawn = x.Pixels();
    const ScaledArea area = canvas.Canvas().Area().Part(kMargin, kMargin, kTextWidth, kTextHeight);
    for (int y = 0; y < canvas.Canvas().Height(); ++y)
        for (int px = 0; px < canvas.Canvas().Width(); ++px) {
            const int cx = px - area.x.Start(), cy = y - area.y.Start();
            const bool inside = cx >= 0 && cy >= 0 && cx < area.x.Pixels() && cy < area.y.Pixels();
            const std::uint32_t expected = inside ? drawn[static_cast<std::size_t>(cy) * area.x.Pixels() + cx] : PixelOf(kBackground);
            if (canvas.Canvas().Pixel(px, y) == expected) continue;
            std::ostringstream text;
            text << std::hex << ScaleName(scale) << " at " << Where(cx, cy) << " X paints " << expected << ", the canvas " << canvas.Canvas().Pixel(px, y);
            return text.str();
        }
    return "";
}

}  // namespace

// Text on a plain fill is laid from its glyphs' pixels blended once for the fill's colour; where
// the canvas under a glyph is not that one colour (ink, another fill, the edge of its fill) it is
// blended pixel by pixel. Either way the pixels are those the X11 driver paints.
TEST_F(CanvasPainterTest, TextOnItsFillIsTheTextBlended) {
    for (SurfaceScale scale : kScales)
        for (const TextCase& c : kTextCases) {
            SCOPED_TRACE(std::string(c.name) + " " + ScaleName(scale));
            XPicture x(connection_, kTextWidth, kTextHeight, scale);
            CanvasPicture canvas(fonts_, kTextWidth, kTextHeight, scale);
            c.paint(x.Painter());
            c.paint(canvas.Painter());
            EXPECT_EQ(Difference(x, canvas, scale), "");
        }
}
