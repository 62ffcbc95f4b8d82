// The toolkit's error box on X11: a small window with the message, closed by any key or click.
#pragma once

#include "connection.h"

void ShowErrorBox(Connection& connection, const String& message);
