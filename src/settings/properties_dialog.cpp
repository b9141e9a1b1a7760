/*
 * Runs the modal settings dialog for account and actions. The constructor fills the controls from
 * env.settings and publishes the dialog in env.state. It then wires the direct child edits, check
 * boxes, drop-down and buttons to two rule passes. ApplyEnablingRules greys out the controls that
 * depend on a check box. ApplyCommandRules decides which commands and button icons are live, and
 * it runs before every command. OK and the exit button correct the number fields, clamp the
 * hang-up delay, store and save the settings, and end through Finish, which withdraws the
 * published pointer.
 */
#include "settings/properties_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

#include "core/command_ids.h"
#include "core/messages/messages.h"
#include "platform/help.h"
#include "platform/text_qt.h"
#include "settings/dialog_support.h"
#include "settings/field_text.h"
#include "settings/file_chooser.h"
#include "settings/filter_dialog.h"
#include "settings/shortcuts_dialog.h"
#include "settings/templates.h"
#include "state/config.h"

namespace melder {
namespace {

// Name of the dynamic property in which SetIcon records the icon id that a button currently shows.
const char* const kIconProperty = "melderIconId";

// Upper bounds of the interval and dialog-timeout fields; their up-downs and CheckField both use
// them.
constexpr long kPollMax = 1440;
constexpr long kDialogTimeoutMax = 90;

// Where the open-file dialogs start when the field names no folder.
constexpr const char* kMailProgramFolder = "/usr/bin";
constexpr const char* kSoundFolder = "/usr/share/sounds";

// Buffer sizes of the settings the dialog edits, without the terminator.
constexpr size_t kHostMax = 259;
constexpr size_t kUserMax = 99;
constexpr size_t kPassMax = 99;
constexpr size_t kMailMax = 259;
constexpr size_t kSoundMax = 259;

}  // namespace

PropertiesDialog::PropertiesDialog(SettingsEnv& env, QWidget* parent) : QDialog(parent), env_(env) {
    const DialogTemplate& t = PropertiesTemplate();
    BuildDialog(this, t, env_.instance.instanceName);
    SetProgramIcon(this);

    // 1. Published, so that the main window refuses a second settings dialog.
    env_.state.settingsDialog = this;

    // 2.-3. Contents, text limits, ranges.
    auto* security = ControlAs<QComboBox>(this, kPassSecurity);
    security->addItem(QStringLiteral("normal"));
    security->addItem(QStringLiteral("APOP"));
    // The list items go in before LayoutDialog, which sizes controls to fit their texts.
    // ConnectMnemonics runs before AttachUpDown adds the up-down children, as both layout helpers
    // require.
    LayoutDialog(this, t);
    ConnectMnemonics(this, t);
    FitComboHeights(this);
    // The preview up-down tops out at the MaxPreview setting; CheckField clamps typed values to
    // the same maximum.
    AttachUpDown(this, kPollUpDown, kPoll, 0, static_cast<int>(kPollMax));
    AttachUpDown(this, kTimeoutUpDown, kDialogTimeout, 0, static_cast<int>(kDialogTimeoutMax));
    AttachUpDown(this, kPreviewUpDown, kMailPreview, 0, env_.settings.action.MaxPreview);
    // The string fields get limits one above the buffer sizes that Store later cuts to with
    // CutText. The number fields take 4, 2 and 3 characters.
    const std::pair<int, int> limits[] = {{kHost, 260}, {kPort, 4}, {kUser, 100}, {kPass, 100},
                                          {kMail, 260}, {kPoll, 4}, {kDialogTimeout, 2},
                                          {kMailPreview, 3}, {kSound, 260}};
    for (const auto& [id, limit] : limits) ControlAs<QLineEdit>(this, id)->setMaxLength(limit);
    // Fill runs after the limits, so Qt cuts any stored text longer than its field's limit when
    // the text is set.
    Fill();

    // 5.-6. A first start cannot be cancelled; dial-up only when there is an entry.
    if (env_.state.statusText == "Init") Enable(kCancel, false);
    // The dial-up button is hidden when there is no counting hook, or when the hook reports zero
    // entries.
    if (!env_.countDialEntries || env_.countDialEntries() == 0) Control(this, kDialup)->hide();

    // 7. Icons of the browse and play buttons, for as long as the dialog lives.
    for (int id : {kBrowseOn, kBrowseOff, kPlayOn, kPlayOff}) {
        QIcon icon;
        // Each icon holds a 16 and a 32 pixel picture, so Qt can pick the one nearer the size
        // SetIcon asks for.
        for (int size : {16, 32}) icon.addPixmap(SettingsImage(id, QSize(size, size)));
        icons_[id] = icon;
    }
    SetIcon(kBrowseMail, kBrowseOn);
    SetIcon(kBrowseSound, kBrowseOn);
    SetIcon(kTestSound, kPlayOn);

    // 8. For the comparison on "OK".
    readHeaderAtOpen_ = env_.settings.action.DialogReadHeader;
    // With pollAtOpen_, OK can tell whether timed checks were off (0) before this dialog turned
    // them on.
    pollAtOpen_ = env_.settings.account.Poll;

    // Every command first re-evaluates the rules; check boxes also the enabling.
    for (QLineEdit* edit : findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        connect(edit, &QLineEdit::textChanged, this, [this] { ApplyCommandRules(); });
    // Check boxes react to clicked, which setChecked in Fill does not emit, so both rule passes
    // are run once by hand at the end of the constructor.
    for (QCheckBox* box : findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) {
        connect(box, &QCheckBox::clicked, this, [this] {
            ApplyCommandRules();
            ApplyEnablingRules();
        });
    }
    connect(security, &QComboBox::activated, this, [this] { ApplyCommandRules(); });
    // Each lambda captures its button's id, so a single handler, Clicked, serves all buttons.
    for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        const int id = ControlId(button);
        connect(button, &QPushButton::clicked, this, [this, id] {
            ApplyCommandRules();
            Clicked(id);
        });
    }
    // Leaving one of these four number fields corrects it through eventFilter and CheckField.
    for (int id : {kPort, kPoll, kDialogTimeout, kMailPreview}) Control(this, id)->installEventFilter(this);

    // 4. and the rules that hold before every command.
    ApplyEnablingRules();
    ApplyCommandRules();

    // 9. Help, focus.
    InstallContextHelp(this, kPropertiesHelpId);
    Control(this, kHost)->setFocus();
}

PropertiesDialog::~PropertiesDialog() {
    // The pointer is cleared only while it still names this dialog, since Finish may already have
    // cleared it; a pointer to any other dialog stays.
    if (env_.state.settingsDialog == this) env_.state.settingsDialog = nullptr;
}

int PropertiesDialog::ShownIcon(const QAbstractButton* button) {
    // A missing button, or one that never had an icon set, gives 0, because an unset property
    // converts to 0.
    return button ? button->property(kIconProperty).toInt() : 0;
}

void PropertiesDialog::Fill() {
    const Settings& s = env_.settings;
    SetText(kHost, ToQt(s.account.Host));
    SetText(kPort, QString::number(s.account.Port));
    SetText(kUser, ToQt(s.account.User));
    SetText(kPass, ToQt(s.account.Pass));
    // Only PassSecurity 1 selects the second item, APOP; any other value shows normal. The check
    // boxes below likewise show checked only for a stored 1.
    ControlAs<QComboBox>(this, kPassSecurity)->setCurrentIndex(s.account.PassSecurity == 1 ? 1 : 0);
    SetText(kMail, ToQt(s.account.Mail));
    SetText(kPoll, QString::number(s.account.Poll));
    SetChecked(kCheckOnStartup, s.action.CheckOnStartup == 1);
    SetChecked(kMailMute, s.account.MailMute == 1);
    SetChecked(kShowIcon, s.action.ShowIcon == 1);
    SetChecked(kShowDialog, s.action.ShowDialog == 1);
    SetText(kDialogTimeout, QString::number(s.action.DialogTimeout));
    SetChecked(kSavePosition, s.action.DialogSavePosition == 1);
    SetChecked(kReadHeader, s.action.DialogReadHeader == 1);
    SetText(kMailPreview, QString::number(s.action.MailPreview));
    SetChecked(kShowHeader, s.action.ShowHeader == 1);
    SetChecked(kFiltering, s.action.Filtering == 1);
    SetChecked(kPlaySound, s.action.PlaySound == 1);
    SetText(kSound, ToQt(s.action.Sound));
    SetChecked(kStartMail, s.action.StartMail == 1);
    SetChecked(kScrollLock, s.action.UseScrollLock == 1);
}

void PropertiesDialog::ApplyEnablingRules() {
    const bool dialog = Checked(kShowDialog);
    for (int id : {kDialogTimeout, kTimeoutUpDown, kTimeoutLabel, kTimeoutLabel2, kSavePosition}) Enable(id, dialog);
    const bool header = Checked(kReadHeader);
    // The preview controls need header reading and a positive MaxPreview. With MaxPreview 0 they
    // stay grey, while kShowHeader and kFiltering still follow the header box.
    const bool preview = header && env_.settings.action.MaxPreview > 0;
    for (int id : {kPreviewLabel, kPreviewLabel2, kMailPreview, kPreviewUpDown}) Enable(id, preview);
    Enable(kShowHeader, header);
    Enable(kFiltering, header);
    // The filter button needs both the header box and kFiltering checked.
    Enable(kFilter, header && Checked(kFiltering));
    Enable(kSound, Checked(kPlaySound));
}

void PropertiesDialog::ApplyCommandRules() {
    const bool someAction = Checked(kPlaySound) || Checked(kShowDialog) || Checked(kReadHeader) ||
                            Checked(kStartMail) || Checked(kScrollLock);
    // OK needs text within the first four characters of host and port, plus at least one action. A
    // host starting with four blanks leaves OK grey. A checked start-mail box still counts as an
    // action even while it is disabled.
    Enable(kOk, FieldHasText(Text1252(kHost)) && FieldHasText(Text1252(kPort)) && someAction);
    Enable(kStartMail, FieldHasText(Text1252(kMail)));
    // The browse and test buttons stay enabled; only their icons show whether Clicked will act,
    // matching the checks Clicked makes itself.
    SetIcon(kBrowseSound, Checked(kPlaySound) ? kBrowseOn : kBrowseOff);
    if (!FieldHasText(Text1252(kSound)))
        SetIcon(kTestSound, kPlayOff);
    else
        SetIcon(kTestSound, Checked(kPlaySound) ? kPlayOn : kPlayOff);
}

void PropertiesDialog::CheckField(int id) {
    const std::string text = Text1252(id);
    std::string checked;
    switch (id) {
    case kPort:
        // The port is filled in with "110" only when it holds nothing but blanks and tabs. Any
        // other text, even non-digits, is left as typed.
        if (text.find_first_not_of(" \t") != std::string::npos) return;
        checked = "110";
        break;
    // For the poll field, blank gives "10", "2000" gives "1440" and "abc" gives "0".
    case kPoll: checked = CheckNumberField(text, "10", kPollMax); break;
    case kDialogTimeout: checked = CheckNumberField(text, "2", kDialogTimeoutMax); break;
    case kMailPreview: checked = CheckNumberField(text, "0", env_.settings.action.MaxPreview); break;
    default: return;
    }
    // Writing back only a changed text avoids a needless textChanged and leaves the cursor where
    // it is.
    if (checked != text) SetText(id, ToQt(checked));
}

void PropertiesDialog::CheckAllFields() {
    for (int id : {kPort, kPoll, kDialogTimeout, kMailPreview}) CheckField(id);
}

bool PropertiesDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // ControlId of the watched widget picks the field; CheckField ignores every id other than
        // the four number fields.
        if (auto* w = qobject_cast<QWidget*>(watched)) CheckField(ControlId(w));
    }
    return QDialog::eventFilter(watched, event);
}

void PropertiesDialog::Clicked(int id) {
    switch (id) {
    case kBrowseMail:
        Browse(kMail, 3, "", kMailProgramFolder);
        break;
    case kBrowseSound:
        // The sound buttons stay clickable whatever their icons show, so the PlaySound check is
        // repeated here.
        if (Checked(kPlaySound)) Browse(kSound, 4, "wav", kSoundFolder);
        break;
    case kTestSound:
        if (Checked(kPlaySound) && FieldHasText(Text1252(kSound))) TestSound();
        break;
    case kFilter: OpenFilter(); break;
    case kShortcuts: OpenShortcuts(); break;
    case kDialup: OpenDialup(); break;
    case kOk: Ok(); break;
    case kCancel: Finish(0); break;
    case kExit: Exit(); break;
    default: break;
    }
}

void PropertiesDialog::Browse(int fieldId, int titleId, const char* extension, const char* startFolder) {
    FileChooserRequest request;
    request.owner = this;
    request.currentText = Text1252(fieldId);
    request.title = LoadString(256, titleId);
    request.extension = extension;
    request.startFolder = startFolder;
    // The env hook, when set, replaces the Qt dialog. A cancelled choice leaves the field as it
    // is; otherwise SetText fires textChanged and with it the command rules.
    const std::optional<QString> chosen = env_.chooseFile ? env_.chooseFile(request) : ChooseFile(request);
    if (chosen) SetText(fieldId, *chosen);
}

void PropertiesDialog::TestSound() {
    // The field's text reaches the hook as UTF-8 through QString::toStdString, not as Text1252
    // gives it. Without a hook the button does nothing.
    if (env_.playSound) env_.playSound(Text(kSound).toStdString());
}

void PropertiesDialog::OpenDialup() {
    if (!env_.runDialupDialog) return;
    // The dial-up dialog limits the hang-up delay by the interval being edited.
    const uint16_t saved = env_.settings.account.Poll;
    // Example: with settings Poll 10 and field "5", the dial-up dialog sees 5. Afterwards Poll is
    // 10 again, since only OK and exit store the field.
    env_.settings.account.Poll = static_cast<uint16_t>(ReadFieldNumber(Text1252(kPoll)));
    env_.runDialupDialog(this);
    env_.settings.account.Poll = saved;
}

void PropertiesDialog::OpenShortcuts() {
    ShortcutsDialog dialog(env_, FieldHasText(Text1252(kMail)) ? 1 : 0, this);
    dialog.exec();
}

void PropertiesDialog::OpenFilter() {
    FilterDialog dialog(env_, this);
    dialog.exec();
}

void PropertiesDialog::ClampHangupDelay(uint16_t poll) {
    if (poll == 0) return;
    // The limit is poll minutes less half a minute, in seconds. Poll 5 gives 270, so a delay of
    // 600 becomes 270, while a delay at or below the limit stays.
    const int32_t limit = poll * 60 - 30;
    if (env_.settings.dialup.HangupDelay > limit) env_.settings.dialup.HangupDelay = limit;
}

void PropertiesDialog::Store() {
    Settings& s = env_.settings;
    // Host and Mail lose their trailing blanks in the save.
    s.account.Host = CutText(Text1252(kHost), kHostMax);
    // Numbers are cut to 16 bits. Ok and Exit run CheckAllFields first, so poll, timeout and
    // preview already lie in their ranges, and the port field holds at most four characters.
    s.account.Port = static_cast<uint16_t>(ReadFieldNumber(Text1252(kPort)));
    s.account.User = CutText(Text1252(kUser), kUserMax);
    s.account.Pass = CutText(Text1252(kPass), kPassMax);
    s.account.PassSecurity = ControlAs<QComboBox>(this, kPassSecurity)->currentIndex() == 1 ? 1 : 0;
    s.account.Mail = CutText(Text1252(kMail), kMailMax);
    s.account.Poll = static_cast<uint16_t>(ReadFieldNumber(Text1252(kPoll)));
    // Each check box is stored as 0 or 1 from its bool state.
    s.account.MailMute = Checked(kMailMute);
    s.action.ShowDialog = Checked(kShowDialog);
    s.action.DialogTimeout = static_cast<uint16_t>(ReadFieldNumber(Text1252(kDialogTimeout)));
    s.action.DialogSavePosition = Checked(kSavePosition);
    s.action.DialogReadHeader = Checked(kReadHeader);
    s.action.MailPreview = static_cast<uint16_t>(ReadFieldNumber(Text1252(kMailPreview)));
    s.action.Filtering = Checked(kFiltering);
    s.action.PlaySound = Checked(kPlaySound);
    s.action.Sound = CutText(Text1252(kSound), kSoundMax);
    s.action.StartMail = Checked(kStartMail);
    s.action.UseScrollLock = Checked(kScrollLock);
    s.action.ShowIcon = Checked(kShowIcon);
    s.action.ShowHeader = Checked(kShowHeader);
    s.action.CheckOnStartup = Checked(kCheckOnStartup);
    // Runs only after every field has been copied into env.settings.
    SavePropertiesSettings(env_.ini, s);
}

void PropertiesDialog::Ok() {
    // Enter on the default button leaves the field without a focus change;
    // the checks of leaving it must still apply.
    CheckAllFields();
    Settings& s = env_.settings;
    AppState& st = env_.state;

    // 1.-2. Short interval with a long preview on a server without UIDL.
    const auto p = static_cast<uint16_t>(ReadFieldNumber(Text1252(kPoll)));
    const auto l = static_cast<uint16_t>(ReadFieldNumber(Text1252(kMailPreview)));
    // Example: UIDLSupport 2, poll 10, preview 60 and header reading on bring up message 57 with
    // 10 and 60. Any answer but OK returns, leaving the dialog open with the corrected fields and
    // nothing stored.
    if (s.account.UIDLSupport == 2 && p > 0 && p < 15 && l >= 51 && Checked(kReadHeader)) {
        if (ShowMessage(this, kMbOkCancel | kMbIconExclamation, 57, int{p}, int{l}) != kIdOk) return;
    }

    // 3.-4.
    ClampHangupDelay(p);
    // The hang-up delay is clamped to the new interval before Store runs.
    Store();

    // 5. Tray icon: taken away when no longer wanted and nothing is new,
    // put up (idle, string 6) when wanted and missing.
    const bool removeIcon = s.action.ShowIcon == 0 && st.iconShown && st.newCount == 0;
    const bool addIcon = s.action.ShowIcon == 1 && !st.iconShown;
    // Both cases go through the same hook; without it the icon is neither removed nor added.
    if ((removeIcon || addIcon) && env_.showNoMailState) env_.showNoMailState();

    // 6. Countdown to the next timed check.
    if (st.countdown > s.account.Poll || (pollAtOpen_ == 0 && s.account.Poll > 0)) st.countdown = s.account.Poll;

    // 7. The overview needs headers that the last check may not have fetched.
    if (s.action.DialogReadHeader != readHeaderAtOpen_) {
        if (st.notificationWindow && env_.closeNotificationWindow) env_.closeNotificationWindow();
        if (s.action.DialogReadHeader == 1 && st.newCount + st.filteredCount > 0) {
            if (ShowMessage(this, kMbYesNo | kMbIconQuestion, 44) == kIdYes) {
                st.newCount = 0;
                st.filteredCount = 0;
                if (env_.postCommand) env_.postCommand(CMD_CHECK, kOriginAutomatic);
            }
        }
    }

    // 8. A running LED blinker stops.
    if (s.action.UseScrollLock == 0) st.attentionAck = 1;
    Finish(1);
}

// Exit stores like OK, with the same corrections and hang-up clamp. It skips the warning and the
// state updates, then posts CMD_EXIT and ends the dialog with 1.
void PropertiesDialog::Exit() {
    CheckAllFields();
    ClampHangupDelay(static_cast<uint16_t>(ReadFieldNumber(Text1252(kPoll))));
    Store();
    if (env_.postCommand) env_.postCommand(CMD_EXIT, 0);
    Finish(1);
}

void PropertiesDialog::reject() {
    // Escape and the close box count as "Abbrechen", which a first start
    // does not offer.
    if (!Control(this, kCancel)->isEnabled()) {
        // The env beep hook, when set, replaces Qt's beep, and the dialog stays open.
        if (env_.beep)
            env_.beep();
        else
            QApplication::beep();
        return;
    }
    Finish(0);
}

void PropertiesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowInFront(env_, this);
}

void PropertiesDialog::Finish(int result) {
    // The pointer is withdrawn before done, so the main window can accept a new settings dialog
    // once this one ends.
    if (env_.state.settingsDialog == this) env_.state.settingsDialog = nullptr;
    done(result);
}

QString PropertiesDialog::Text(int id) const {
    const auto* edit = ControlAs<QLineEdit>(this, id);
    // An id that is not a line edit gives an empty string, which FieldHasText reports as empty.
    return edit ? edit->text() : QString();
}

std::string PropertiesDialog::Text1252(int id) const { return FromQt(Text(id)); }

void PropertiesDialog::SetText(int id, const QString& text) {
    if (auto* edit = ControlAs<QLineEdit>(this, id)) edit->setText(text);
}

bool PropertiesDialog::Checked(int id) const {
    const auto* box = ControlAs<QCheckBox>(this, id);
    // Missing or differently typed controls read as unchecked, and the setters below ignore them.
    return box && box->isChecked();
}

void PropertiesDialog::SetChecked(int id, bool on) {
    if (auto* box = ControlAs<QCheckBox>(this, id)) box->setChecked(on);
}

void PropertiesDialog::Enable(int id, bool on) {
    if (QWidget* w = Control(this, id)) w->setEnabled(on);
}

void PropertiesDialog::SetIcon(int buttonId, int iconId) {
    auto* button = ControlAs<QPushButton>(this, buttonId);
    // An icon already shown is not set again; the dynamic property remembers which one it is.
    if (!button || ShownIcon(button) == iconId) return;
    button->setIcon(icons_[iconId]);
    // The icon side is the button's smaller side less 6, but at least 8. A 24 by 20 button gets
    // 14, a 10 by 10 one gets 8.
    const int side = std::max(8, std::min(button->width(), button->height()) - 6);
    button->setIconSize(QSize(side, side));
    button->setProperty(kIconProperty, iconId);
}

}  // namespace melder
