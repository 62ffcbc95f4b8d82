// The Wayland driver paints the controls on its canvas in memory with exactly the pixels the X11
// driver paints on a real X server, and nothing outside the rectangle it is given.
#include "canvas_painter.h"

// clang-format off: Xlib's macros break GoogleTest's headers when they come first.
#include <gtest/gtest.h>
#include "x11_control_painter.h"
// clang-format on

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>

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

const Look kLooks[] = {
    {"label", ControlKind::Label, true, {"Label2: X 123 Y -45"}, 140, 24, kMagenta},
    {"label whose glyphs' ink overlaps", ControlKind::Label, true, {"Virtual core pointer"}, 140, 24},
    {"label with non-ASCII text", ControlKind::Label, true, {"Maus \xc3\x9c\xc3\xa9 \xe2\x82\xac jq"}, 140, 24},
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

class CanvasPainterTest : public ::testing::Test {
protected:
    // The pixels painted by the X11 painter on a width × height pixmap, row by row.
    std::vector<std::uint32_t> PaintedByX(int width, int height, const TControl& control) {
        Display* display = connection_.display;
        const Pixmap pixmap = XCreatePixmap(display, connection_.Root(), static_cast<unsigned>(width), static_cast<unsigned>(height),
                                            static_cast<unsigned>(DefaultDepth(display, connection_.screen)));
        const GC gc = XCreateGC(display, pixmap, 0, nullptr);
        XftDraw* text = XftDrawCreate(display, pixmap, DefaultVisual(display, connection_.screen), DefaultColormap(display, connection_.screen));
        X11ControlPainter painter(connection_, pixmap, text, gc);
        painter.Fill(kBackground, 0, 0, width, height);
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
// the middle of a larger canvas, clipped to the control: the control's pixels equal, exactly,
// and the canvas around it untouched.
TEST_F(CanvasPainterTest, PaintsTheControlsAsTheX11DriverDoes) {
    for (const Look& look : kLooks) {
        const std::unique_ptr<TControl> control = Make(look);
        const std::vector<std::uint32_t> drawn = PaintedByX(look.width, look.height, *control);
        PixelCanvas canvas(look.width + 2 * kMargin, look.height + 2 * kMargin, kBackground);
        {
            CanvasPainter painter(canvas, fonts_, kMargin, kMargin, {kMargin, kMargin, look.width, look.height});
            Paint(painter, *control);
        }
        std::string difference;
        for (int y = 0; y < canvas.Height() && difference.empty(); ++y)
            for (int x = 0; x < canvas.Width() && difference.empty(); ++x) {
                const int cx = x - kMargin, cy = y - kMargin;
                const bool inside = cx >= 0 && cy >= 0 && cx < look.width && cy < look.height;
                const std::uint32_t expected = inside ? drawn[static_cast<std::size_t>(cy) * look.width + cx] : PixelOf(kBackground);
                if (canvas.Pixel(x, y) == expected) continue;
                std::ostringstream text;
                text << std::hex << "at " << Where(cx, cy) << (inside ? " X paints " : " outside the control: ") << expected
                     << ", the canvas " << canvas.Pixel(x, y);
                difference = text.str();
            }
        EXPECT_EQ(difference, "") << look.name;
    }
}

// A memo's rows wrap where the X11 driver's do: the same width for every first byte.
TEST_F(CanvasPainterTest, CharacterWidthsAreTheX11Drivers) {
    for (const TFont& font : {TFont{}, kSerif, TFont{"DejaVu Sans Mono", -12}}) {
        const CharWidths& x11 = connection_.Widths(connection_.Font(font));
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
    {
        CanvasPainter painter(whole, fonts_, kX, kY, {0, 0, 120, 40});
        PaintButton(painter, button);
    }
    const TextExtents ink = fonts_.Font(button.Font).Measure(button.Caption());
    const int textLeft = (button.Width - ink.advance) / 2;
    const int textTop = (button.Height - fonts_.Font(button.Font).Ascent() - fonts_.Font(button.Font).Descent()) / 2;
    const PixelRect clip{kX + 1, kY + 1, textLeft + ink.width / 2, textTop + fonts_.Font(button.Font).Ascent() - ink.y / 2};
    {
        CanvasPainter painter(clipped, fonts_, kX, kY, clip);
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
