// The program's resources, linked into it when it is built: the toolkit reads them as a
// platform reads an executable's resources.
#pragma once

#include "system.h"

// The text of the layout resource with this name; throws when there is none.
String LayoutResource(const String& name);
// The program's name, for its windows' class and its messages, where the platform uses one.
const char* ApplicationTitle();
// The application icon as XPM lines, where the platform has no icon resources.
const char* const* ApplicationIcon();
