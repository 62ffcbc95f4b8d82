// The layout reader: one object per "object Name: Class" ... "end" block, one property a line.
#include "layout.h"

#include <cctype>
#include <sstream>

namespace {

// Internal error carrying only its message; LoadLayout catches it and rethrows an Exception that
// adds the layout's class name and the line number.
struct LayoutError {
    String what;
};

// Strips spaces, tabs and carriage returns from both ends, so CRLF text reads like LF text; a line
// of only those characters gives an empty string.
String Trim(const String& text) {
    auto begin = text.find_first_not_of(" \t\r");
    if (begin == String::npos) return "";
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

int ToInt(const String& value) {
    std::size_t used = 0;
    int number = 0;
    try {
        number = std::stoi(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The whole value must be consumed: "12px" stops stoi at used = 2 of 4 and is rejected. stoi's
    // own failures (no digits, out of range) set used to 0 and are rejected the same way.
    if (used == 0 || used != value.size()) throw LayoutError{"not a number: " + value};
    return number;
}

bool ToBool(const String& value) {
    if (value == "True") return true;
    if (value == "False") return false;
    throw LayoutError{"not True or False: " + value};
}

// A quoted string, with '' standing for one quote.
String ToText(const String& value) {
    // A doubled quote inside the outer pair stands for one quote: "'a''b'" gives a'b.
    if (value.size() < 2 || value.front() != '\'' || value.back() != '\'') throw LayoutError{"not a quoted text: " + value};
    String text;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\'') {
            // A quote must be followed by a second quote that is not the closing one. In "'a''"
            // the quote at index 2 pairs only with the closing quote at index 3, so it is a stray.
            if (value[i + 1] != '\'' || i + 2 == value.size()) throw LayoutError{"stray quote in " + value};
            ++i;
        }
        text += value[i];
    }
    return text;
}

TColor ToColor(const String& value) {
    // Built once on first use; a name must match one of these entries exactly, case included.
    static const std::map<String, TColor> colors = {
        {"clBlack", clBlack}, {"clWhite", clWhite}, {"clBlue", clBlue},   {"clGreen", clGreen},
        {"clRed", clRed},     {"clLime", clLime},   {"clFuchsia", clFuchsia}, {"clBtnFace", clBtnFace},
        {"clWindowText", clWindowText},
    };
    auto found = colors.find(value);
    if (found == colors.end()) throw LayoutError{"unknown colour: " + value};
    return found->second;
}

// The set syntax "[...]" of font styles, kept as its text.
String ToSet(const String& value) {
    // Only the brackets are checked: "[fsBold]" is kept as "fsBold", and its contents are not
    // parsed.
    if (value.size() < 2 || value.front() != '[' || value.back() != ']') throw LayoutError{"not a set: " + value};
    return value.substr(1, value.size() - 2);
}

// Returns false for anything that is not a Font.* property, so each caller can report the property
// as unknown. Charset is kept as its raw text.
bool SetFontProperty(TFont& font, const String& property, const String& value) {
    if (property == "Font.Name") font.Name = ToText(value);
    else if (property == "Font.Height") font.Height = ToInt(value);
    else if (property == "Font.Color") font.Color = ToColor(value);
    else if (property == "Font.Charset") font.Charset = value;
    else if (property == "Font.Style") font.Style = ToSet(value);
    else return false;
    return true;
}

template <class Event>
Event FindEvent(const PublishedNames& names, const String& handler) {
    // The handler found under this name must hold exactly the Event alternative. A handler of
    // another signature is an error, not a conversion.
    const auto* event = std::get_if<Event>(&names.FindHandler(handler));
    if (!event) throw LayoutError{handler + " does not fit the event"};
    return *event;
}

void SetFormProperty(TForm& form, const String& property, const String& value, const PublishedNames& names) {
    if (property == "Left") form.Left = ToInt(value);
    else if (property == "Top") form.Top = ToInt(value);
    else if (property == "Width") form.Width = ToInt(value);
    else if (property == "Height") form.Height = ToInt(value);
    else if (property == "Caption") form.Caption = ToText(value);
    else if (property == "Color") form.Color = ToColor(value);
    else if (property == "OnCreate") form.OnCreate = FindEvent<TNotifyEvent>(names, value);
    else if (property == "OnClose") form.OnClose = FindEvent<TCloseEvent>(names, value);
    else if (property == "OnMouseMove") form.OnMouseMove = FindEvent<TMouseMoveEvent>(names, value);
    else if (!SetFontProperty(form.Font, property, value)) throw LayoutError{"unknown property of a form: " + property};
}

// Caption, ReadOnly, Cancel and TabOrder apply only to some kinds. On any other kind the line
// falls through to the font setter and then to the unknown-property error.
void SetControlProperty(TControl& control, const String& property, const String& value) {
    if (property == "Left") control.Left = ToInt(value);
    else if (property == "Top") control.Top = ToInt(value);
    else if (property == "Width") control.Width = ToInt(value);
    else if (property == "Height") control.Height = ToInt(value);
    else if (property == "Caption" && control.Kind != ControlKind::Memo) control.SetCaption(ToText(value));
    else if (property == "Enabled") control.Enabled = ToBool(value);
    else if (property == "ReadOnly" && control.Kind == ControlKind::Memo) control.ReadOnly = ToBool(value);
    else if (property == "Cancel" && control.Kind == ControlKind::Button) control.Cancel = ToBool(value);
    else if (property == "TabOrder" && control.Kind != ControlKind::Label) control.TabOrder = ToInt(value);
    else if (property == "ParentFont") ToBool(value);  // a font of its own follows as Font.* lines
    else if (!SetFontProperty(control.Font, property, value)) throw LayoutError{"unknown property of " + control.Name + ": " + property};
}

// Only these four class names can be controls; any other class name stops the load.
std::unique_ptr<TControl> MakeControl(const String& className) {
    if (className == "TLabel") return std::make_unique<TLabel>();
    if (className == "TButton") return std::make_unique<TButton>();
    if (className == "TEdit") return std::make_unique<TEdit>();
    if (className == "TMemo") return std::make_unique<TMemo>();
    throw LayoutError{"unknown control class: " + className};
}

// "object Name: Class" into its two names.
std::pair<String, String> ObjectHeader(const String& line) {
    auto colon = line.find(':');
    // rfind with position 0 tests for the prefix. The name is taken from after "object " (7
    // characters) up to the colon: "object Button1: TButton" gives Button1 and TButton.
    if (line.rfind("object ", 0) != 0 || colon == String::npos) throw LayoutError{"expected \"object Name: Class\""};
    String name = Trim(line.substr(7, colon - 7));
    String className = Trim(line.substr(colon + 1));
    if (name.empty() || className.empty()) throw LayoutError{"expected \"object Name: Class\""};
    return {name, className};
}

}  // namespace

void LoadLayout(TForm& form, const String& text, const PublishedNames& names) {
    std::istringstream lines(text);
    String line;
    int number = 0;
    // BeforeForm expects the form's header. InForm and InControl take property lines for the form
    // or the current control. AfterForm allows only blank lines.
    enum { BeforeForm, InForm, InControl, AfterForm } place = BeforeForm;
    // Points into the object owned by form.Controls; moving the unique_ptr keeps its address, so
    // the pointer stays valid.
    TControl* control = nullptr;
    try {
        while (std::getline(lines, line)) {
            // Counted before blank lines are skipped, so the reported number matches the line in
            // the text.
            ++number;
            line = Trim(line);
            if (line.empty()) continue;
            if (place == BeforeForm) {
                auto [name, className] = ObjectHeader(line);
                // The top object must be of the class names describes, or its fields and handlers
                // would not fit.
                if (className != names.ClassName) throw LayoutError{"the layout is of " + className + ", not " + names.ClassName};
                form.Name = name;
                place = InForm;
            } else if (place == AfterForm) {
                throw LayoutError{"text after the form's end"};
            } else if (line == "end") {
                // An "end" inside a control returns to the form; an "end" at form level closes the
                // layout.
                place = place == InControl ? InForm : AfterForm;
            } else if (line.rfind("object ", 0) == 0) {
                // Only one level of nesting: a control cannot contain another object.
                if (place == InControl) throw LayoutError{"controls cannot hold controls"};
                auto [name, className] = ObjectHeader(line);
                auto made = MakeControl(className);
                made->Name = name;
                // The control copies the form's font as it stands here. Font lines of the form
                // that come after this control do not reach it.
                made->Font = form.Font;
                names.BindField(name, *made);
                control = made.get();
                form.Controls.push_back(std::move(made));
                place = InControl;
            } else {
                // The line is split at its first '=', so a value may itself contain '='.
                auto equals = line.find('=');
                if (equals == String::npos) throw LayoutError{"expected \"Property = value\""};
                String property = Trim(line.substr(0, equals));
                String value = Trim(line.substr(equals + 1));
                if (place == InForm) SetFormProperty(form, property, value, names);
                else SetControlProperty(*control, property, value);
            }
        }
        // Reached at the end of the text; the reported number is then that of the last line read.
        if (place != AfterForm) throw LayoutError{"the layout ends before its last \"end\""};
    } catch (const LayoutError& error) {
        throw Exception("Layout of " + names.ClassName + ", line " + std::to_string(number) + ": " + error.what);
    } catch (const Exception& error) {
        // Exceptions from names or from the controls' own setters are also rethrown with the line
        // where they arose.
        throw Exception("Layout of " + names.ClassName + ", line " + std::to_string(number) + ": " + error.Message);
    }
}
