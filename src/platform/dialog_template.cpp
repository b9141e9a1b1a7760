/*
 * Turns a DialogTemplate into Qt widgets laid out in pixels. BuildDialog sets DialogFont on the
 * dialog, derives DialogUnits from that same font, then creates one widget per ControlTemplate
 * through MakeControl and places it by mapping the template rectangle. It stores the control id
 * and help id on each widget as dynamic properties, and names each widget with an id "ctl_<id>".
 * Control finds a widget again by that name among the dialog's direct children, and ControlId and
 * ControlHelpId read the properties back.
 */
#include "platform/dialog_template.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTreeWidget>

#include "platform/text_qt.h"

namespace melder {
namespace {

// Property names set on every built control, including id-less ones; ControlId and ControlHelpId
// read them.
const char* kIdProperty = "melderControlId";
const char* kHelpProperty = "melderHelpId";

// Each widget is parented to the dialog, so Qt deletes it with the dialog; the caller sets the
// geometry. Style bits that a kind does not use are ignored.
QWidget* MakeControl(QDialog* dialog, const ControlTemplate& c) {
    const QString text = ToQt(c.text);
    switch (c.kind) {
    case ControlKind::Static: {
        auto* l = new QLabel(dialog);
        // With kNoPrefix the text is forced to plain text, so it is never taken as rich text;
        // otherwise Qt's automatic format detection applies.
        if (c.style & kNoPrefix) {
            l->setTextFormat(Qt::PlainText);
            l->setText(text);
        } else {
            l->setText(text);
        }
        l->setAlignment((c.style & kCenter) ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
        // Only labels taller than 10 dialog units wrap; shorter ones stay on one line.
        l->setWordWrap(c.h > 10);
        return l;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(text, dialog);
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
        auto* b = new QPushButton(text, dialog);
        // Turning auto-default off keeps a focused button from becoming the default, so Enter
        // presses only the DefaultButton.
        b->setAutoDefault(false);
        if (c.kind == ControlKind::DefaultButton) b->setDefault(true);
        return b;
    }
    case ControlKind::CheckBox: {
        auto* b = new QCheckBox(text, dialog);
        // A right-to-left layout puts the text before the box.
        if (c.style & kTextLeft) b->setLayoutDirection(Qt::RightToLeft);
        return b;
    }
    case ControlKind::RadioButton:
        return new QRadioButton(text, dialog);
    case ControlKind::Edit: {
        auto* e = new QLineEdit(text, dialog);
        if (c.style & kReadOnly) e->setReadOnly(true);
        if (c.style & kPassword) e->setEchoMode(QLineEdit::Password);
        return e;
    }
    case ControlKind::MultiLineEdit: {
        auto* e = new QPlainTextEdit(text, dialog);
        if (c.style & kReadOnly) e->setReadOnly(true);
        return e;
    }
    case ControlKind::ListView: {
        auto* v = new QTreeWidget(dialog);
        v->setRootIsDecorated(false);
        v->setUniformRowHeights(true);
        v->setAllColumnsShowFocus(true);
        v->setSelectionMode((c.style & kMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                     : QAbstractItemView::SingleSelection);
        v->header()->setSectionsClickable(true);
        v->header()->setStretchLastSection(false);
        return v;
    }
    case ControlKind::ComboBox:
        return new QComboBox(dialog);
    case ControlKind::SpinBox: {
        auto* s = new QSpinBox(dialog);
        s->setRange(0, 65535);
        return s;
    }
    case ControlKind::Progress:
        return new QProgressBar(dialog);
    case ControlKind::Animation:
    case ControlKind::Picture: {
        auto* l = new QLabel(dialog);
        l->setAlignment(Qt::AlignCenter);
        return l;
    }
    }
    // Reached only for a kind value outside the enum.
    return new QWidget(dialog);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    QFontMetrics fm(font);
    // The average width of the Latin letters, as the dialog manager measures it.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int total = fm.horizontalAdvance(letters);
    // The advance of all 52 letters divided by 26 is twice the average width, so adding 1 and
    // halving rounds it: a total of 364 gives 364/26 = 14, then (14+1)/2 = 7. Both bases are at
    // least 1.
    baseX_ = std::max(1, (total / 26 + 1) / 2);
    baseY_ = std::max(1, fm.height());
}

// Rounds to the nearest pixel: with baseX 7, 10 units give (70+2)/4 = 18 (17.5 rounded up); with
// baseY 16, 14 units give (224+4)/8 = 28.
int DialogUnits::X(int du) const { return (du * baseX_ + 2) / 4; }
int DialogUnits::Y(int du) const { return (du * baseY_ + 4) / 8; }
// Edges are mapped, not sizes, so that controls the template puts edge to
// edge stay edge to edge after rounding.
QRect DialogUnits::Map(int x, int y, int w, int h) const {
    // With baseX 7, x 10 and w 50 give a left edge X(10) = 18 and a right edge X(60)-1 = 105-1 =
    // 104, so a control starting at unit 60 begins at pixel 105.
    return QRect(QPoint(X(x), Y(y)), QPoint(X(x + w) - 1, Y(y + h) - 1));
}

QFont DialogFont() {
    QFont f = QApplication::font();
    // Keeps the application's font family but fixes the size, so the units stay the same whatever
    // the application's point size is.
    f.setPointSize(9);
    return f;
}

void BuildDialog(QDialog* dialog, const DialogTemplate& t, const std::string& instanceName) {
    const QFont font = DialogFont();
    dialog->setFont(font);
    const DialogUnits du(font);

    QString caption = ToQt(t.caption);
    // For example "Optionen [work]".
    if (!instanceName.empty()) caption = QStringLiteral("%1 [%2]").arg(caption, ToQt(instanceName));
    dialog->setWindowTitle(caption);

    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (t.contextHelp) flags |= Qt::WindowContextHelpButtonHint;
    // setWindowFlags replaces the whole set, so the help button appears only when the template
    // asks for context help.
    dialog->setWindowFlags(flags);

    for (const ControlTemplate& c : t.controls) {
        QWidget* w = MakeControl(dialog, c);
        w->setGeometry(du.Map(c.x, c.y, c.w, c.h));
        w->setProperty(kIdProperty, c.id);
        w->setProperty(kHelpProperty, c.helpId);
        // Id-less controls get no object name, so Control never finds them. With duplicate ids,
        // findChild returns one of them.
        if (c.id >= 0) w->setObjectName(QStringLiteral("ctl_%1").arg(c.id));
        if (c.style & kDisabled) w->setEnabled(false);
        if (c.style & kHidden) w->hide();
    }

    // Resizable dialogs may grow but never shrink below the template size.
    const QSize size(du.X(t.w), du.Y(t.h));
    if (t.resizable) {
        dialog->resize(size);
        dialog->setMinimumSize(size);
    } else {
        dialog->setFixedSize(size);
    }
    // Without a primary screen, the position is left as Qt chooses it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        dialog->move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

QWidget* Control(const QWidget* dialog, int id) {
    if (!dialog || id < 0) return nullptr;
    // Only direct children are searched. This works because MakeControl parents every control to
    // the dialog itself, even those inside a group box.
    return dialog->findChild<QWidget*>(QStringLiteral("ctl_%1").arg(id), Qt::FindDirectChildrenOnly);
}

int ControlId(const QWidget* control) {
    const QVariant v = control ? control->property(kIdProperty) : QVariant();
    // A null control or one without the property gives -1.
    return v.isValid() ? v.toInt() : -1;
}

int ControlHelpId(const QWidget* control) {
    const QVariant v = control ? control->property(kHelpProperty) : QVariant();
    return v.isValid() ? v.toInt() : 0;
}

}  // namespace melder
