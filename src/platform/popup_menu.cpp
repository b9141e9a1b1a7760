/*
 * Wraps a QMenu so that its items are addressed by command id rather than by QAction. The
 * constructor builds the actions in display order and records each one twice: in an ordered list
 * that includes separators under id 0, and in an id map. It also connects each item's trigger to
 * the choice handler. An event filter turns F1 into a call of the help handler with the id of the
 * highlighted item. Both handlers are read only when an event fires, so they may be set after
 * construction.
 */
#include "platform/popup_menu.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <map>

#include "platform/text_qt.h"

namespace melder {

namespace {

// Help for the highlighted item: F1 while the menu is open.
class HelpKeyFilter : public QObject {
public:
    HelpKeyFilter(QMenu* menu, std::function<void(QAction*)> onHelp)
        : QObject(menu), menu_(menu), onHelp_(std::move(onHelp)) {}

protected:
    // Returning true swallows F1 so the menu does not act on it itself, while every other event
    // passes on. activeAction is null when nothing is highlighted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == menu_ && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            onHelp_(menu_->activeAction());
            return true;
        }
        return false;
    }

private:
    QMenu* menu_;
    std::function<void(QAction*)> onHelp_;
};

}  // namespace

struct PopupMenu::Impl {
    std::vector<std::pair<int, QAction*>> items;  // display order
    // Separators are left out, so Find(0) gives null. A repeated id finds only its last item.
    std::map<int, QAction*> byId;
    std::function<void(int)> onChoice;
    std::function<void(int)> onHelp;

    QAction* Find(int id) const {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    }
    // Searches by action pointer, so a separator or a null action (no default, nothing
    // highlighted) yields 0.
    int IdOf(const QAction* action) const {
        for (const auto& [id, a] : items)
            if (a == action) return id;
        return 0;
    }
};

PopupMenu::PopupMenu(const std::vector<std::pair<int, std::string>>& items)
    : menu_(std::make_unique<QMenu>()), impl_(std::make_unique<Impl>()) {
    for (const auto& [id, text] : items) {
        QAction* action = id == 0 ? menu_->addSeparator() : menu_->addAction(ToQt(text));
        impl_->items.emplace_back(id, action);
        if (id != 0) {
            impl_->byId[id] = action;
            // The menu is the connection's context object, so the connection ends when the menu is
            // destroyed.
            QObject::connect(action, &QAction::triggered, menu_.get(), [this, id] {
                if (impl_->onChoice) impl_->onChoice(id);
            });
        }
    }
    menu_->installEventFilter(new HelpKeyFilter(menu_.get(), [this](QAction* action) {
        if (impl_->onHelp) impl_->onHelp(impl_->IdOf(action));
    }));
}

PopupMenu::~PopupMenu() = default;

std::vector<int> PopupMenu::Ids() const {
    std::vector<int> ids;
    for (const auto& item : impl_->items) ids.push_back(item.first);
    return ids;
}

void PopupMenu::SetText(int id, const std::string& text) {
    if (QAction* a = impl_->Find(id)) a->setText(ToQt(text));
}

std::string PopupMenu::Text(int id) const {
    QAction* a = impl_->Find(id);
    return a ? FromQt(a->text()) : std::string();
}

void PopupMenu::SetEnabled(int id, bool enabled) {
    if (QAction* a = impl_->Find(id)) a->setEnabled(enabled);
}

bool PopupMenu::IsEnabled(int id) const {
    QAction* a = impl_->Find(id);
    return a && a->isEnabled();
}

// Find(0) is null, and a null default clears any default item.
void PopupMenu::SetDefault(int id) { menu_->setDefaultAction(impl_->Find(id)); }

int PopupMenu::DefaultId() const { return impl_->IdOf(menu_->defaultAction()); }

void PopupMenu::SetChoiceHandler(std::function<void(int)> handler) {
    impl_->onChoice = std::move(handler);
}

void PopupMenu::SetHelpHandler(std::function<void(int)> handler) {
    impl_->onHelp = std::move(handler);
}

void PopupMenu::Choose(int id) {
    QAction* a = impl_->Find(id);
    if (a && a->isEnabled()) a->trigger();
}

}  // namespace melder
