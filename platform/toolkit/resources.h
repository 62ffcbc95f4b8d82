// The program's resources, embedded in the executable when it is built.
#pragma once

#include "system.h"

// The text of the layout resource with this name; throws when there is none.
String LayoutResource(const String& name);
