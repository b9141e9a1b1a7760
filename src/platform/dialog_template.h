#pragma once
// Dialogs are described by templates in dialog units, as the program's
// dialog resources always were: a control id, a kind, a text, a rectangle.
// BuildDialog turns a template into Qt widgets; controls are found again by
// their id, so dialog code can speak in the same ids as the resources.
#include <QDialog>
#include <QFont>
#include <QRect>
#include <string>
#include <vector>

namespace melder {

enum class ControlKind {
    Static,          // label; style kCenter centres it
    GroupBox,        // group frame
    Button,          // push button
    DefaultButton,   // push button that Enter presses
    CheckBox,        // auto check box; kTextLeft puts the text before the box
    RadioButton,     // auto radio button; kGroupStart begins a new group
    Edit,            // single-line edit
    MultiLineEdit,   // multi-line edit
    ListView,        // report-style list (QTreeWidget without root decoration)
    ComboBox,        // drop-down list
    SpinBox,         // number field with up-down arrows (edit + up-down pair)
    Progress,        // progress bar
    Animation,       // animation area (QLabel showing frames)
    Picture,         // bitmap (QLabel)
};

enum ControlStyle : unsigned {
    kStyleNone = 0,
    kCenter = 1u << 0,
    kTextLeft = 1u << 1,
    kGroupStart = 1u << 2,
    kReadOnly = 1u << 3,
    kNumber = 1u << 4,
    kPassword = 1u << 5,
    kDisabled = 1u << 6,
    kHidden = 1u << 7,
    kMultiSelect = 1u << 8,
    kNoPrefix = 1u << 9,   // '&' shown as is
};

struct ControlTemplate {
    int id;              // -1 for controls without an id (frames, labels)
    ControlKind kind;
    std::string text;    // Windows-1252
    int x, y, w, h;      // dialog units
    unsigned style = kStyleNone;
    int helpId = 0;      // context help id, 0 = none
};

struct DialogTemplate {
    int id;
    std::string caption;  // Windows-1252
    int w, h;             // dialog units
    bool resizable = false;
    bool contextHelp = false;
    std::vector<ControlTemplate> controls;
};

// Converts dialog units to pixels for the font the dialog uses: a
// horizontal unit is a quarter of the average character width, a vertical
// unit an eighth of the character height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int X(int du) const;
    int Y(int du) const;
    QRect Map(int x, int y, int w, int h) const;
    int baseX() const { return baseX_; }
    int baseY() const { return baseY_; }

private:
    int baseX_;
    int baseY_;
};

// The font every dialog is laid out with.
QFont DialogFont();

// Builds the controls of t into dialog (which must not have children yet),
// sets its caption (with " [instance]" appended when instanceName is not
// empty), its fixed or minimum size, and centres it on the screen.
void BuildDialog(QDialog* dialog, const DialogTemplate& t, const std::string& instanceName = {});

// The control with this id, or nullptr.
QWidget* Control(const QWidget* dialog, int id);
template <class T>
T* ControlAs(const QWidget* dialog, int id) {
    return qobject_cast<T*>(Control(dialog, id));
}
// Id and help id that BuildDialog stored on a control (-1 / 0 when none).
int ControlId(const QWidget* control);
int ControlHelpId(const QWidget* control);

}  // namespace melder
