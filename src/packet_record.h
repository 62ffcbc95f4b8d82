// The packet record: the line of text that stands for one mouse packet in the memo and the log.
#pragma once

#include "system.h"
#include "win32.h"

// "Mouse: num <index>, usFlags=<hex> ulButtons=<hex> usButtonFlags=<hex> usButtonData=<hex>
// ulRawButtons=<hex> lLastX=<hex> lLastY=<hex> ulExtraInformation=<hex>\r\n": the index in
// signed decimal, each field as its unsigned 32-bit value in lowercase hexadecimal of at least
// four digits. The same bytes as printf's "%d" and "%04x" give.
String PacketRecord(int index, const RAWMOUSE& mouse);
