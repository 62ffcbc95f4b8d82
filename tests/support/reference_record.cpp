// The packet record through snprintf, with the record's format as printf knows it.
#include "reference_record.h"

#include <cstdio>

// Prints each RAWMOUSE field as unsigned hex at least four digits wide, into a 256-byte buffer
// that snprintf truncates rather than overruns. A movement of 5 prints as 0005. A movement of -1
// wraps to ffffffff: the width only pads and never cuts digits.
std::string ReferenceRecord(int index, const RAWMOUSE& mouse) {
    char record[256];
    std::snprintf(record, sizeof record,
                  "Mouse: num %d, usFlags=%04x ulButtons=%04x usButtonFlags=%04x usButtonData=%04x ulRawButtons=%04x "
                  "lLastX=%04x lLastY=%04x ulExtraInformation=%04x\r\n",
                  index, static_cast<unsigned>(mouse.usFlags), static_cast<unsigned>(mouse.ulButtons),
                  static_cast<unsigned>(mouse.usButtonFlags), static_cast<unsigned>(mouse.usButtonData),
                  static_cast<unsigned>(mouse.ulRawButtons), static_cast<unsigned>(mouse.lLastX), static_cast<unsigned>(mouse.lLastY),
                  static_cast<unsigned>(mouse.ulExtraInformation));
    return record;
}
