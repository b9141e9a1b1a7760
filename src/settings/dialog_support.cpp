/*
 * Turns a dialog built from a template into a usable Qt dialog. It scales control rectangles from
 * dialog units with one shared stretch so every text fits, and links the mnemonics of labels and
 * group frames to the next focusable control. It also adds up-down buttons to number fields and
 * fits combo box heights. Controls are paired with template entries by their position among the
 * dialog's direct children, so those children must be created in template order. Images come from
 * SVG resources rendered at the requested pixel size.
 */
#include "settings/dialog_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/text_qt.h"
#include "settings/field_text.h"
#include "settings/settings_env.h"

// Kept at global scope because Q_INIT_RESOURCE cannot be used inside a namespace.
static void InitSettingsImages() { Q_INIT_RESOURCE(settings_images); }

namespace melder {
namespace {

// A single ampersand before another character marks a mnemonic, and "&&" is a literal ampersand
// skipped as a pair. "Save && &Quit" gives true, while "A&&B" and a trailing "&" give false.
bool HasMnemonic(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return true;
        ++i;
    }
    return false;
}

// Only these kinds can receive focus from a mnemonic; static texts and frames are passed over when
// a target is searched.
bool TakesFocus(ControlKind kind) {
    switch (kind) {
    case ControlKind::Edit:
    case ControlKind::MultiLineEdit:
    case ControlKind::ComboBox:
    case ControlKind::SpinBox:
    case ControlKind::ListView:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::Button:
    case ControlKind::DefaultButton:
        return true;
    default:
        return false;
    }
}

QString VisibleText(QString text) {
    // The \x01 placeholder protects literal ampersands: "A&&&B" becomes "A\x01&B", then "A\x01B",
    // then "A&B".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// What a control needs to show all of its text; 0 where it has no say.
QSize NeededSize(const QWidget* w) {
    const QFontMetrics fm(w->font());
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        // Word-wrapped labels can break their text over lines, so only single-line text is
        // measured.
        if (l->text().isEmpty() || l->wordWrap()) return {};
        return {fm.horizontalAdvance(VisibleText(l->text())) + 1, fm.height()};
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) return w->sizeHint();
    if (auto* b = qobject_cast<const QPushButton*>(w)) {
        if (b->text().isEmpty()) return {};
        return {fm.horizontalAdvance(VisibleText(b->text())) + 12, fm.height() + 4};
    }
    // Height 0 means a group frame can only widen the layout.
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return {fm.horizontalAdvance(VisibleText(g->title())) + 16, 0};
    // A drop-down list's template height counts its opened list.
    if (auto* c = qobject_cast<const QComboBox*>(w)) return {c->sizeHint().width(), 0};
    // A line edit only asks for height; its width is left to the template.
    if (qobject_cast<const QLineEdit*>(w)) return {0, w->minimumSizeHint().height()};
    return {};
}

// A group frame's mnemonic moves the focus to the control after it.
class GroupMnemonic : public QObject {
public:
    // Parented to the group frame, so it is deleted together with it.
    GroupMnemonic(QGroupBox* group, QWidget* target) : QObject(group), target_(target) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // The Shortcut event, sent when the frame's mnemonic is pressed, is consumed; every other
        // event passes on.
        if (event->type() != QEvent::Shortcut) return false;
        target_->setFocus(Qt::ShortcutFocusReason);
        return true;
    }

private:
    QWidget* target_;
};

}  // namespace

UpDown::UpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), buddy_(buddy), min_(minimum), max_(maximum) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    // The buttons take no focus so typing stays in the buddy. Auto-repeat steps repeatedly while a
    // button is held down.
    for (QToolButton* b : {up, down}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setMinimumSize(1, 1);
        layout->addWidget(b);
    }
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
    buddy_->installEventFilter(this);
}

void UpDown::Step(int delta) {
    if (!isEnabled() || !buddy_->isEnabled()) return;
    // The current text is clamped into range before stepping, so an out-of-range entry snaps to
    // the limit first: with range 1 to 99 and text "150", Up gives 99.
    long v = std::clamp<long>(ReadFieldNumber(FromQt(buddy_->text())), min_, max_);
    v = std::clamp<long>(v + delta, min_, max_);
    buddy_->setText(QString::number(v));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrows with other modifiers, such as Shift, reach the field unchanged.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Up) {
                Step(1);
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                Step(-1);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

UpDown* AttachUpDown(QDialog* dialog, int upDownId, int buddyId, int minimum, int maximum) {
    QWidget* holder = Control(dialog, upDownId);
    auto* buddy = ControlAs<QLineEdit>(dialog, buddyId);
    // Returns nullptr when either control is missing, leaving the layout unchanged.
    if (!holder || !buddy) return nullptr;
    const QRect r = buddy->geometry();
    // The arrows take the holder's width but at most half the field. A 100-pixel field with a
    // 20-pixel holder becomes 80 pixels, with the arrows at x + 80.
    const int w = std::min(holder->width(), r.width() / 2);
    buddy->setGeometry(r.x(), r.y(), r.width() - w, r.height());
    holder->setGeometry(r.x() + r.width() - w, r.y(), w, r.height());
    auto* upDown = new UpDown(buddy, minimum, maximum, holder);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(upDown);
    return upDown;
}

void LayoutDialog(QDialog* dialog, const DialogTemplate& t) {
    const QList<QWidget*> widgets = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Widgets and template entries are paired by index; any extras on either side are ignored.
    const size_t n = std::min(static_cast<size_t>(widgets.size()), t.controls.size());
    const DialogUnits du(dialog->font());
    const double unitX = du.baseX() / 4.0;
    // Standard dialog units: a horizontal unit is a quarter of the base width, a vertical unit an
    // eighth of the base height.
    const double unitY = du.baseY() / 8.0;
    constexpr double kMaxStretch = 1.6;
    double fx = 1.0;
    double fy = 1.0;
    for (size_t i = 0; i < n; ++i) {
        const ControlTemplate& c = t.controls[i];
        const QSize need = NeededSize(widgets[static_cast<qsizetype>(i)]);
        // The stretch is the largest ratio of needed to template pixels, never below 1. A 40-unit
        // control at 1.5 pixels per unit has 60 pixels; a need of 84 gives fx 1.4.
        if (c.w > 0 && need.width() > 0) fx = std::max(fx, need.width() / (c.w * unitX));
        if (c.h > 0 && need.height() > 0) fy = std::max(fy, need.height() / (c.h * unitY));
    }
    // The cap keeps one long text from blowing the whole dialog up.
    fx = std::min(fx, kMaxStretch);
    fy = std::min(fy, kMaxStretch);
    auto px = [](int units, double scale) { return static_cast<int>(std::lround(units * scale)); };
    for (size_t i = 0; i < n; ++i) {
        const ControlTemplate& c = t.controls[i];
        // Edges are rounded separately and sizes taken as differences, so controls that share an
        // edge in the template stay flush, without gaps or overlaps.
        const int left = px(c.x, unitX * fx);
        const int top = px(c.y, unitY * fy);
        const int right = px(c.x + c.w, unitX * fx);
        const int bottom = px(c.y + c.h, unitY * fy);
        widgets[static_cast<qsizetype>(i)]->setGeometry(left, top, right - left, bottom - top);
    }
    // The dialog itself is scaled with the same factors as its controls.
    const QSize size(px(t.w, unitX * fx), px(t.h, unitY * fy));
    if (t.resizable) {
        dialog->setMinimumSize(size);
        dialog->resize(size);
    } else {
        dialog->setFixedSize(size);
    }
    // Centred on the primary screen's available area; with no screen, the position is left as it
    // is.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dialog->move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
}

void ConnectMnemonics(QDialog* dialog, const DialogTemplate& t) {
    const QList<QWidget*> widgets = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const size_t n = std::min(static_cast<size_t>(widgets.size()), t.controls.size());
    for (size_t i = 0; i < n; ++i) {
        const ControlTemplate& c = t.controls[i];
        // Static texts with the no-prefix style show ampersands literally, so they carry no
        // mnemonic.
        const bool label = c.kind == ControlKind::Static && !(c.style & kNoPrefix);
        if ((!label && c.kind != ControlKind::GroupBox) || !HasMnemonic(c.text)) continue;
        QWidget* target = nullptr;
        // The target is the first focusable control after this one in template order; without one,
        // the mnemonic stays unlinked.
        for (size_t j = i + 1; j < n && !target; ++j)
            if (TakesFocus(t.controls[j].kind)) target = widgets[static_cast<qsizetype>(j)];
        if (!target) continue;
        QWidget* w = widgets[static_cast<qsizetype>(i)];
        if (auto* l = qobject_cast<QLabel*>(w)) l->setBuddy(target);
        if (auto* g = qobject_cast<QGroupBox*>(w)) g->installEventFilter(new GroupMnemonic(g, target));
    }
}

void FitComboHeights(QDialog* dialog) {
    for (QComboBox* combo : dialog->findChildren<QComboBox*>(Qt::FindDirectChildrenOnly)) {
        const QRect r = combo->geometry();
        // Position and width are kept, and the height comes from sizeHint, because the template's
        // height includes the opened list.
        combo->setGeometry(r.x(), r.y(), r.width(), combo->sizeHint().height());
    }
}

void ShowInFront(const SettingsEnv& env, QWidget* dialog) {
    if (env.bringToForeground) {
        env.bringToForeground(dialog);
    } else {
        // Without the desktop hook, Qt's own raise and activate are used.
        dialog->raise();
        dialog->activateWindow();
    }
}

void SetProgramIcon(QWidget* dialog) { dialog->setWindowIcon(QIcon(QStringLiteral(":/icons/106.svg"))); }

QPixmap SettingsImage(int resourceId, QSize size) {
    // The static initialiser registers the resources once, before the first image is rendered.
    static const bool loaded = (InitSettingsImages(), true);
    (void)loaded;
    QSvgRenderer renderer(QStringLiteral(":/settings/%1.svg").arg(resourceId));
    // An unreadable image or an empty size gives a null pixmap.
    if (!renderer.isValid() || size.isEmpty()) return {};
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return pixmap;
}

}  // namespace melder
