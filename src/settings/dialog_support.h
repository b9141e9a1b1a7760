#pragma once
// Pieces shared by the settings dialogs: the up-down control bound to an
// edit field, mnemonics of labels and group frames, bringing a shown
// dialog to the front, and the pictures by resource id.
#include <QPixmap>
#include <QWidget>

#include "platform/dialog_template.h"

class QDialog;
class QLineEdit;

namespace melder {

struct SettingsEnv;

// An up-down control: two arrow buttons that step the number in its buddy
// edit within a range, as an integer without separators; the Up and Down
// keys in the buddy do the same.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent);

    int Maximum() const { return max_; }
    QLineEdit* Buddy() const { return buddy_; }
    // Reads the buddy, clamps it into the range, adds delta (clamped again)
    // and writes the result back.
    void Step(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* buddy_;
    int min_;
    int max_;
};

// Puts an up-down into the holder control upDownId (a template placeholder)
// and moves it to the right edge of the buddy edit, which gives up that
// width, so the pair fills the edit's rectangle.
UpDown* AttachUpDown(QDialog* dialog, int upDownId, int buddyId, int minimum, int maximum);

// Lays the controls of t out again for the dialog's font: the template's
// dialog units are stretched (never shrunk) until every text fits its
// control, and rectangles are mapped by their edges, so that controls the
// template puts side by side touch but never overlap. Call right after
// BuildDialog (and after filling drop-down lists), before the dialog gets
// other children; the dialog is centred again.
void LayoutDialog(QDialog* dialog, const DialogTemplate& t);

// Gives every label and group frame whose text has a mnemonic the next
// control of the template that takes the focus. Call right after
// BuildDialog, before the dialog gets other children.
void ConnectMnemonics(QDialog* dialog, const DialogTemplate& t);

// Drop-down lists get the height of their closed box; the template's
// height counts the opened list.
void FitComboHeights(QDialog* dialog);

// For a dialog's show event: brings the dialog to the front with the
// program's hook, else raises and activates it as Qt can.
void ShowInFront(const SettingsEnv& env, QWidget* dialog);

// The program's icon (resource 106) on a dialog's title bar.
void SetProgramIcon(QWidget* dialog);

// A picture of the settings dialogs by resource id (119..122, 138, 139),
// drawn at size; a null pixmap for an unknown id.
QPixmap SettingsImage(int resourceId, QSize size);

}  // namespace melder
