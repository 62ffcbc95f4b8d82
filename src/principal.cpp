// The main window's life: opening the log and starting raw input when it is created, routing
// WM_INPUT to the packet reader, and closing the log when it closes.
#include "principal.h"

#include "device_notes.h"
#include "log_stream.h"
#include "raw_input.h"

#include <cstdio>

TForm1* Form1 = nullptr;

void Publish(TForm1& form, PublishedNames& names) {
    names.ClassName = "TForm1";
    names.Field("Label1", form.Label1);
    names.Field("btnCopy", form.btnCopy);
    names.Field("Label2", form.Label2);
    names.Field("Label3", form.Label3);
    names.Field("Label4", form.Label4);
    names.Field("Label5", form.Label5);
    names.Field("Label6", form.Label6);
    names.Field("Edit1", form.Edit1);
    names.Field("Memo1", form.Memo1);
    names.Method("FormCreate", &form, &TForm1::FormCreate);
    names.Method("FormClose", &form, &TForm1::FormClose);
    names.Method("FormMouseMove", &form, &TForm1::FormMouseMove);
}

void TForm1::FormCreate(TObject*) {
    logFile.open("log.txt");
    tracks[0] = {120, 120};
    tracks[1] = {150, 150};
    tracks[2] = {100, 100};
    if (raw_input_init(this) == 0) std::printf("raw_input_init() failed\n");
    // Why a mouse is not read shows where the user looks as well: after the device lines, the
    // newest lines when the window opens.
    for (const String& note : DeviceNotes()) Memo1->Lines->Add(note);
}

void TForm1::FormClose(TObject*, TCloseAction&) {
    logFile.close();
    ShowCursor(TRUE);
}

void TForm1::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_INPUT) WMInput(Message);
    else TForm::Dispatch(Message);
}

void TForm1::WMInput(TMessage& Message) { raw_input_read(this, reinterpret_cast<HRAWINPUT>(Message.LParam)); }
