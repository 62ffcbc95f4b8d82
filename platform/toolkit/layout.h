// Reads a form's layout: the object tree of the form and its controls, with their properties
// and event bindings by name.
#pragma once

#include "forms.h"

// Creates the controls of the layout text on form, sets the properties of both and binds
// the events to the handlers names lists. Throws Exception naming the line of any error.
void LoadLayout(TForm& form, const String& text, const PublishedNames& names);
