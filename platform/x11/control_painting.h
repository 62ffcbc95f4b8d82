// How the controls look: each is painted whole, into its own window or onto the form.
#pragma once

#include "connection.h"
#include "controls.h"
#include "form_controls.h"

// Where a control is painted: an X drawable with its text-drawing context and a GC.
struct PaintTarget {
    Connection& connection;
    Drawable drawable;
    XftDraw* text;
    GC gc;
};

// The bounds a label takes for its text: it sizes itself to the text.
TRect LabelBounds(Connection& connection, const TControl& label);
// Paints an opaque label: its background over `erase` (its old and new bounds), then its text.
void PaintLabel(const PaintTarget& target, const TControl& label, TColor background, const TRect& erase);
void PaintButton(const PaintTarget& target, const TControl& button);
void PaintEdit(const PaintTarget& target, const TControl& edit);
// The memo shows its newest lines, wrapped at its right edge.
void PaintMemo(const PaintTarget& target, const TMemo& memo);
