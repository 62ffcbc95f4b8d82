// The packet reader: one WM_INPUT packet into the packet buffer, and for a mouse its record in
// the log and the memo and its motion on the pointer tracks.
#include "log_stream.h"
#include "packet_record.h"
#include "principal.h"
#include "raw_input.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The index of the device in Amouse, or -1 when it is not there.
int MouseIndex(HANDLE device) {
    for (int i = 0; i < raw_input_state.mouse_count; ++i)
        if (raw_input_state.Amouse[i] == device) return i;
    return -1;
}

}  // namespace

// The handle is good only while its WM_INPUT is handled: the platform keeps the newest packet
// alone (Windows frees a packet once its message has been handled; on Linux, the platform's
// user32.dll holds one packet, the newest, whichever source made it). So the packet is copied
// into the buffer here and now, and the handle is never kept for later.
int raw_input_read(TForm1* form, HRAWINPUT handle) {
    RawInputState& state = raw_input_state;
    // Packets come only after registration; one without a binding is dropped.
    if (!state.GetRawInputData_f) return 0;
    UINT size = 0;
    // A failed size query, or a size too small for a header, leaves nothing to read.
    if (state.GetRawInputData_f(handle, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0 || size < sizeof(RAWINPUTHEADER))
        return 0;
    if (size >= state.packet_buffer_size) {
        void* grown = std::realloc(state.packet_buffer, size);
        if (!grown) return 0;
        state.packet_buffer = static_cast<unsigned char*>(grown);
        state.packet_buffer_size = size;
    }
    if (state.GetRawInputData_f(handle, RID_INPUT, state.packet_buffer, &size, sizeof(RAWINPUTHEADER)) != size) {
        std::printf("GetRawInputData doesn't return correct size!\n");
        return 0;
    }
    const auto* packet = reinterpret_cast<const RAWINPUT*>(state.packet_buffer);
    if (packet->header.dwType != RIM_TYPEMOUSE) return 1;
    // A mouse packet too short for its RAWMOUSE has no fields to show: dropped, as a failed size
    // query is, rather than read past its end.
    if (size < sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE)) return 0;

    const RAWMOUSE& mouse = packet->data.mouse;
    int index = MouseIndex(packet->header.hDevice);
    form->Label1->SetCaption("Hola");
    String record = PacketRecord(index, mouse);
    logFile.write(record.c_str());
    form->Memo1->Lines->Add(record);
    form->MoveTrack(index, mouse.lLastX, mouse.lLastY);
    return 1;
}
