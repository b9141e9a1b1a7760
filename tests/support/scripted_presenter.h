#pragma once
// A message presenter for tests: records every box (flags, text, caption,
// owner) and every beep, and answers from a script. When the script is
// used up a box gets its default button, as a box nobody can see would.
// Install it for the lifetime of a test with ScopedPresenter.
#include <deque>
#include <string>
#include <vector>

#include "core/messages/messages.h"

namespace melder::test {

struct ShownMessage {
    unsigned flags = 0;
    std::string text;     // Windows-1252, formatted
    std::string caption;  // Windows-1252
    QWidget* owner = nullptr;
};

class ScriptedPresenter : public MessagePresenter {
public:
    // Answers for the next boxes, in order (kIdYes, kIdCancel, ...).
    void Answer(int button) { script_.push_back(button); }

    int Present(QWidget* owner, unsigned flags, const std::string& text,
                const std::string& caption) override {
        shown.push_back({flags, text, caption, owner});
        if (script_.empty()) return DefaultButton(flags);
        int answer = script_.front();
        script_.pop_front();
        return answer;
    }
    void Beep(unsigned iconFlags) override { beeps.push_back(iconFlags); }

    std::vector<ShownMessage> shown;
    std::vector<unsigned> beeps;

private:
    std::deque<int> script_;
};

// Installs a presenter and restores the previous one when it goes.
class ScopedPresenter {
public:
    explicit ScopedPresenter(MessagePresenter* presenter) : previous_(SetMessagePresenter(presenter)) {}
    ~ScopedPresenter() { SetMessagePresenter(previous_); }
    ScopedPresenter(const ScopedPresenter&) = delete;
    ScopedPresenter& operator=(const ScopedPresenter&) = delete;

private:
    MessagePresenter* previous_;
};

}  // namespace melder::test
