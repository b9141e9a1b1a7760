#pragma once
// Small desktop services the main window needs: the local time, the state
// of the Shift key, the standard beep and raising one of our windows.
#include <memory>

class QWidget;

namespace melder {

struct LocalClock {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    virtual LocalClock Now() = 0;
    virtual bool ShiftDown() = 0;
    virtual void Beep() = 0;
    virtual void BringToForeground(QWidget* window) = 0;
};

// localtime_r, the keyboard state as the window system reports it,
// QApplication::beep and raise + activate.
std::unique_ptr<Desktop> CreateDesktop();

}  // namespace melder
