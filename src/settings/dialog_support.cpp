#include "settings/dialog_support.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "settings/field_text.h"
#include "state/cp1252.h"

static void InitSettingsImages() { Q_INIT_RESOURCE(settings_images); }

namespace melder {
namespace {

bool HasMnemonic(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return true;
        ++i;
    }
    return false;
}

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

// A group frame's mnemonic moves the focus to the control after it.
class GroupMnemonic : public QObject {
public:
    GroupMnemonic(QGroupBox* group, QWidget* target) : QObject(group), target_(target) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Shortcut) return false;
        target_->setFocus(Qt::ShortcutFocusReason);
        return true;
    }

private:
    QWidget* target_;
};

}  // namespace

QString ToQt(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

std::string FromQt(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

UpDown::UpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), buddy_(buddy), min_(minimum), max_(maximum) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setMinimumSize(1, 1);
        layout->addWidget(b);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    buddy_->installEventFilter(this);
}

void UpDown::SetRange(int minimum, int maximum) {
    min_ = minimum;
    max_ = std::max(minimum, maximum);
}

void UpDown::Step(int delta) {
    if (!isEnabled() || !buddy_->isEnabled()) return;
    long v = std::clamp<long>(ReadFieldNumber(FromQt(buddy_->text())), min_, max_);
    v = std::clamp<long>(v + delta, min_, max_);
    buddy_->setText(QString::number(v));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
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
    if (!holder || !buddy) return nullptr;
    const QRect r = buddy->geometry();
    const int w = std::min(holder->width(), r.width() / 2);
    buddy->setGeometry(r.x(), r.y(), r.width() - w, r.height());
    holder->setGeometry(r.x() + r.width() - w, r.y(), w, r.height());
    auto* upDown = new UpDown(buddy, minimum, maximum, holder);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(upDown);
    return upDown;
}

void ConnectMnemonics(QDialog* dialog, const DialogTemplate& t) {
    const QList<QWidget*> widgets = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const size_t n = std::min(static_cast<size_t>(widgets.size()), t.controls.size());
    for (size_t i = 0; i < n; ++i) {
        const ControlTemplate& c = t.controls[i];
        const bool label = c.kind == ControlKind::Static && !(c.style & kNoPrefix);
        if ((!label && c.kind != ControlKind::GroupBox) || !HasMnemonic(c.text)) continue;
        QWidget* target = nullptr;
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
        combo->setGeometry(r.x(), r.y(), r.width(), combo->sizeHint().height());
    }
}

QPixmap SettingsImage(int resourceId, QSize size) {
    static const bool loaded = (InitSettingsImages(), true);
    (void)loaded;
    QSvgRenderer renderer(QStringLiteral(":/settings/%1.svg").arg(resourceId));
    if (!renderer.isValid() || size.isEmpty()) return {};
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return pixmap;
}

}  // namespace melder
