/*
 * Builds and runs the shortcut dialog: three combo boxes, each filled with the hot-key rows and
 * set to the row of a stored key code. The constructor releases this instance's hot keys so that
 * accept can test each chosen key with a trial registration. Whichever way the dialog closes,
 * accept or reject registers keys again (the new ones or the stored ones). Rows are indices into
 * HotKeyTable, and row 0 is never tested.
 */
#include "settings/shortcuts_dialog.h"

#include <QComboBox>
#include <QPushButton>

#include "core/messages/messages.h"
#include "platform/help.h"
#include "platform/text_qt.h"
#include "settings/dialog_support.h"
#include "settings/key_table.h"
#include "settings/templates.h"
#include "state/config.h"

namespace melder {

ShortcutsDialog::ShortcutsDialog(SettingsEnv& env, int mailProgram, QWidget* parent)
    : QDialog(parent), env_(env) {
    const DialogTemplate& t = ShortcutsTemplate();
    BuildDialog(this, t, env_.instance.instanceName);
    SetProgramIcon(this);

    // With mailProgram 0 the mail-program group and its list are only disabled: the list is still
    // filled, and accept still reads and stores its row.
    for (int id : {kMailerGroup, kMailerText1, kMailerText2, kStartMailerList})
        Control(this, id)->setEnabled(mailProgram != 0);

    const ShortcutSettings& keys = env_.settings.shortcuts;
    const std::pair<int, uint16_t> lists[] = {
        {kCheckMailList, keys.CheckMail}, {kMailHeaderList, keys.MailHeader}, {kStartMailerList, keys.StartMailer}};
    for (const auto& [id, code] : lists) {
        auto* list = ControlAs<QComboBox>(this, id);
        for (size_t row = 0; row < kHotKeyRows; ++row) list->addItem(ToQt(HotKeyRowText(row)));
        // Selects the row that holds the stored key code; the same row index later picks
        // HotKeyTable()[row].virtualKey on accept.
        list->setCurrentIndex(static_cast<int>(HotKeyRowOf(code)));
    }
    LayoutDialog(this, t);
    ConnectMnemonics(this, t);
    FitComboHeights(this);

    // Our own grabs would make every trial of an unchanged key fail.
    if (env_.hotKeys) UnregisterHotKeys(*env_.hotKeys, env_.hotKeyIds);

    connect(ControlAs<QPushButton>(this, kOk), &QPushButton::clicked, this, &ShortcutsDialog::accept);
    connect(ControlAs<QPushButton>(this, kCancel), &QPushButton::clicked, this, &ShortcutsDialog::reject);
    InstallContextHelp(this, kShortcutsHelpId);
}

// Any index outside 1..kHotKeyRows-1 falls back to row 0, including -1 from a list with no
// selection.
size_t ShortcutsDialog::Row(int listId) const {
    const int row = ControlAs<QComboBox>(this, listId)->currentIndex();
    return row > 0 && static_cast<size_t>(row) < kHotKeyRows ? static_cast<size_t>(row) : 0;
}

// Trial registration under the key's own id: a success is undone at once, and only InUse counts as
// taken, so any other failure result still reports the key as free.
bool ShortcutsDialog::KeyFree(uint32_t id, size_t row) const {
    // Without hot keys on this display no key can be taken by anyone else.
    if (!env_.hotKeys) return true;
    const HotKeyResult result = env_.hotKeys->Register(id, HotKeyTable()[row].virtualKey);
    if (result == HotKeyResult::Registered) env_.hotKeys->Unregister(id);
    return result != HotKeyResult::InUse;
}

void ShortcutsDialog::accept() {
    const size_t s1 = Row(kCheckMailList);
    const size_t s2 = Row(kMailHeaderList);
    const size_t s3 = Row(kStartMailerList);
    struct Test {
        size_t row, other1, other2;
        uint32_t id;
        int purposeText;
        int focus;
    };
    // Each entry tests one list against the other two: a chosen row fails when it equals either
    // other row or when its key is taken. Example: s1 = 3 and s2 = 3 stops at the first entry, on
    // the duplicate alone.
    const Test tests[] = {
        {s1, s2, s3, env_.hotKeyIds.checkMail, 71, kCheckMailList},
        {s2, s1, s3, env_.hotKeyIds.mailHeader, 72, kMailHeaderList},
        {s3, s1, s2, env_.hotKeyIds.startMailer, 73, kStartMailerList},
    };
    for (const Test& test : tests) {
        if (test.row == 0) continue;
        if (test.row != test.other1 && test.row != test.other2 && KeyFree(test.id, test.row)) continue;
        // String 256/purposeText names the failing key's purpose for message 70; the dialog stays
        // open and the hot keys stay released until the next accept or reject.
        const std::string purpose = LoadString(256, test.purposeText);
        ShowMessage(this, kMbIconExclamation, 70, purpose.c_str());
        Control(this, test.focus)->setFocus();
        return;
    }

    ShortcutSettings& keys = env_.settings.shortcuts;
    // All three codes are stored, a row-0 list included, which stores whatever row 0 of
    // HotKeyTable holds.
    keys.CheckMail = HotKeyTable()[s1].virtualKey;
    keys.MailHeader = HotKeyTable()[s2].virtualKey;
    keys.StartMailer = HotKeyTable()[s3].virtualKey;
    SaveShortcutSettings(env_.ini, keys);
    // Ends the release done in the constructor, now with the new keys.
    if (env_.hotKeys) RegisterHotKeys(*env_.hotKeys, env_.hotKeyIds, keys);
    done(1);
}

void ShortcutsDialog::reject() {
    Control(this, kCancel)->setFocus();
    // The constructor released the keys, so the stored ones must be registered again even though
    // nothing changed.
    if (env_.hotKeys) RegisterHotKeys(*env_.hotKeys, env_.hotKeyIds, env_.settings.shortcuts);
    done(0);
}

}  // namespace melder
