// The main window: its controls, the three pointer tracks, and its event and message handlers.
#pragma once

#include "forms.h"

#include <cstdint>

// The position of one pointer track, in pixels of the client area.
struct PointerTrack {
    std::int32_t x, y;
};

class TForm1 : public TForm {
public:
    // The controls of the layout, bound by name when the window is created.
    TLabel* Label1;
    TButton* btnCopy;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label6;
    TEdit* Edit1;
    TMemo* Memo1;

    // Event handlers, bound by name in the layout.
    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

    // Takes WM_INPUT for the packet reader, hands on every other message.
    void Dispatch(TMessage& Message) override;

    // Moves the track of mouse index 1, 2 or 3 by (dx, dy), draws it and shows its position.
    void MoveTrack(int index, int dx, int dy);

private:
    void WMInput(TMessage& Message);
    void DrawMarker(TColor color, int x, int y);
    void ClampToClient(int& x, int& y, int dx, int dy);

    PointerTrack tracks[3];
};

extern TForm1* Form1;

// The names of TForm1 that its layout may use.
void Publish(TForm1& form, PublishedNames& names);
