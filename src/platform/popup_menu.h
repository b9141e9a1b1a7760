#pragma once
// A context menu whose items are found by command id, with Windows-1252
// texts. The rules that grey items, rename them or pick the default item
// work on this object, so they can be checked without opening the menu.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QMenu;

namespace melder {

class PopupMenu {
public:
    // items in display order: (command id, text); id 0 is a separator.
    explicit PopupMenu(const std::vector<std::pair<int, std::string>>& items);
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    std::vector<int> Ids() const;  // display order, 0 for separators

    void SetText(int id, const std::string& text);
    std::string Text(int id) const;
    void SetEnabled(int id, bool enabled);
    bool IsEnabled(int id) const;
    void SetDefault(int id);  // 0 = none
    int DefaultId() const;

    // Called with the command id when the user picks an item.
    void SetChoiceHandler(std::function<void(int)> handler);
    // Called with the command id when help (F1) is asked for while an item
    // is highlighted.
    void SetHelpHandler(std::function<void(int)> handler);

    // Picks an item as the user would (only when it is enabled).
    void Choose(int id);

    QMenu* qmenu() const { return menu_.get(); }

private:
    struct Impl;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace melder
