#pragma once
// The program's message boxes: QMessageBox with the buttons, icon and
// default button the flags ask for, German button texts, Windows-1252
// texts converted at this boundary.
#include "core/messages/messages.h"

namespace melder {

class QtMessagePresenter : public MessagePresenter {
public:
    // alwaysShow: show the box even without a display (for tests that
    // drive it on the offscreen platform).
    explicit QtMessagePresenter(bool alwaysShow = false) : alwaysShow_(alwaysShow) {}

    int Present(QWidget* owner, unsigned flags, const std::string& text, const std::string& caption) override;
    void Beep(unsigned iconFlags) override;

    // Without a display (offscreen or minimal platform) nobody can answer
    // a box: it is written to stderr and answered with its default button.
    static bool Headless();

private:
    bool alwaysShow_;
};

}  // namespace melder
