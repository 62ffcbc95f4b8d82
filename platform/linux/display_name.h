// What a DISPLAY name says about where the X server runs.
#pragma once

// Whether display names a host ("host:0", ssh's "localhost:10", "tcp/host:0"): the X server, and
// the mice it reads, may then be another machine's. A local display (":0", "unix/:0", a socket
// path) or none names no host.
bool DisplayNamesHost(const char* display);
