// The pointer tracks: each of mice 1 to 3 moves a marker and draws a trail on the window, and
// the system pointer's position shows in a label.
#include "principal.h"

#include <cstdint>

namespace {

struct TrackStyle {
    TColor marker;
    TColor line;
    TLabel* TForm1::*readout;
};

constexpr TrackStyle kStyles[] = {
    {clLime, clBlue, &TForm1::Label3},
    {clLime, clGreen, &TForm1::Label4},
    {clFuchsia, clRed, &TForm1::Label5},
};

// position + delta, kept within 0..limit; the sum is formed without 32-bit wrap-around.
int Clamp(int position, int delta, int limit) {
    std::int64_t sum = static_cast<std::int64_t>(position) + delta;
    if (sum < 0) return 0;
    if (sum > limit) return limit;
    return static_cast<int>(sum);
}

}  // namespace

void TForm1::MoveTrack(int index, int dx, int dy) {
    if (index < 1 || index > 3) return;
    PointerTrack& track = tracks[index - 1];
    const TrackStyle& style = kStyles[index - 1];
    // The second exclusive-or of the old marker removes it before the new segment is drawn.
    DrawMarker(style.marker, track.x, track.y);
    Canvas()->Pen->Color = style.line;
    Canvas()->MoveTo(track.x, track.y);
    int nx = track.x, ny = track.y;
    ClampToClient(nx, ny, dx, dy);
    Canvas()->LineTo(nx, ny);
    DrawMarker(style.marker, nx, ny);
    track = {nx, ny};
    (this->*style.readout)->SetCaption("X = " + IntToStr(nx) + " , Y = " + IntToStr(ny));
}

// A 6 × 6 marker to the right of (x, y), centred on it vertically, exclusive-or'ed.
void TForm1::DrawMarker(TColor color, int x, int y) {
    Canvas()->Pen->Color = color;
    Canvas()->Pen->Mode = pmXor;
    Canvas()->Ellipse(x, y - 3, x + 6, y + 3);
    Canvas()->Pen->Mode = pmCopy;
}

// The bounds are inclusive: a track may stand on the client width or height itself.
void TForm1::ClampToClient(int& x, int& y, int dx, int dy) {
    x = Clamp(x, dx, Form1->ClientWidth());
    y = Clamp(y, dy, Form1->ClientHeight());
}

void TForm1::FormMouseMove(TObject*, TShiftState, int X, int Y) { Label2->SetCaption("X = " + IntToStr(X) + " , " + IntToStr(Y)); }
