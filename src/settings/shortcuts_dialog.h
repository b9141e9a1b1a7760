#pragma once
// The shortcuts dialog (template 133): one Ctrl+Alt hot key each for a
// check, the overview and the mail program. While it is open the hot keys
// are released, so that a trial registration tests each key afresh.
#include <QDialog>

#include "settings/settings_env.h"

namespace melder {

class ShortcutsDialog : public QDialog {
    Q_OBJECT
public:
    enum Id : int {
        kOk = 1, kCancel = 2, kStartMailerList = 1106, kMailHeaderList = 1105, kCheckMailList = 1110,
        kMailerGroup = 1109, kMailerText1 = 1108, kMailerText2 = 1107,
    };

    // mailProgram: 1 when the properties dialog names a mail program; with
    // 0 its group is disabled (its stored choice is kept all the same).
    ShortcutsDialog(SettingsEnv& env, int mailProgram, QWidget* parent = nullptr);

    void accept() override;
    void reject() override;

private:
    size_t Row(int listId) const;
    // False when the key of row cannot be had for id.
    bool KeyFree(uint32_t id, size_t row) const;

    SettingsEnv& env_;
};

}  // namespace melder
