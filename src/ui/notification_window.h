#pragma once
// The notification and overview window. One window procedure serves both
// templates: 114 shows one line of text with "&Trennen", "&Mailprg
// starten" and "Schließen"; 109 adds the animation and the list of new
// messages with their sort, column and size rules. It is refreshed in
// place after every check, closes itself after `DialogTimeout` minutes
// and carries the hang-up countdown on "&Trennen".
#include <QDialog>
#include <QPoint>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "state/app_state.h"
#include "state/mail_list.h"
#include "state/settings.h"

class QTreeWidget;
class QTreeWidgetItem;
class QCollator;

namespace melder {

class AnimationPlayer;
class DesktopWindows;
class IniFile;
class NotificationWindow;

// What the window works with. The hooks of later features may be empty:
// then their buttons are there and follow their enable rules, but do
// nothing when pressed.
struct NotificationContext {
    Settings& settings;
    AppState& state;
    const InstanceInfo& instance;
    MailList& mailList;
    IniFile& ini;
    DesktopWindows& desktop;
    std::function<void(int command)> postCommand;  // queued to the main window
    std::function<void()> disconnect;              // hangs up a self-dialed line
    std::function<void(NotificationWindow&)> openPreview;   // modal preview window
    std::function<void(NotificationWindow&)> deleteMarked;  // deletion of the selected rows
    std::function<void(int contextId)> showHelp;
};

// Results of Navigate().
enum NavigateCode : int {
    kNavFocused = 0,
    kNavNext = 1,
    kNavPrevious = 2,
    kNavIsMarked = 3,
    kNavPeekNext = 4,
    kNavPeekPrevious = 5,
    kNavToggleMark = 6,
};

class NotificationWindow : public QDialog {
    Q_OBJECT
public:
    // templateId: 109 or 114. The window publishes itself in
    // state.notificationWindow until it is closed.
    NotificationWindow(NotificationContext& context, int templateId, QWidget* parent = nullptr);
    ~NotificationWindow() override;

    // WM_APP_REFRESH: texts, buttons, timers and rows; firstFill inserts
    // the columns.
    Q_INVOKABLE void refresh(int firstFill = 0);
    // The cancel command of the main window: closes like "Schließen", but
    // not from a control.
    Q_INVOKABLE void cancel();
    // WM_APP_NAVIGATE; the result word (a record address or 0/1).
    Q_INVOKABLE quintptr navigate(int code);
    MailHeaderRecord* NavigateRecord(int code) { return reinterpret_cast<MailHeaderRecord*>(navigate(code)); }

    // WM_APP_FITCOLUMNS.
    void FitColumns();

    // The timers' ticks (also reachable for tests).
    void TickAutoClose();
    void TickHangup();

    // While the preview window or a deletion runs both countdowns are held
    // at -1; Resume puts back what Suspend returned.
    struct Countdowns {
        int autoClose;
        int hangup;
    };
    Countdowns SuspendCountdowns();
    void ResumeCountdowns(Countdowns saved);

    // Shorter timer periods, for tests that watch the window close itself.
    void SetTimerPeriods(int autoCloseMs, int hangupMs);

    int templateId() const { return templateId_; }
    int autoCloseCountdown() const { return autoClose_; }
    int hangupCountdown() const { return hangup_; }
    bool listLayoutActive() const { return listLayoutActive_; }
    bool autoCloseTimerActive() const { return autoCloseTimer_.isActive(); }
    bool hangupTimerActive() const { return hangupTimer_.isActive(); }
    QTreeWidget* list() const { return list_; }
    // Records of the rows, top to bottom.
    std::vector<MailHeaderRecord*> RowRecords() const;
    // Records of the selected (delete-marked) rows, top to bottom.
    std::vector<MailHeaderRecord*> MarkedRecords() const;
    // The message count the window shows: new + filtered.
    int32_t MessageCount() const;

protected:
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The controls that move with the frame, found once.
    struct Anchors {
        QPoint listTopLeft;
        int listRight = 0, listBottom = 0;  // distances from the right/bottom edges
        QWidget* headerText = nullptr;      // as wide as the list, less a margin
        QWidget* hangup = nullptr;          // kept at its distance from bottom-left
        int hangupLeft = 0, hangupBottom = 0;
        struct Corner {
            QWidget* widget;
            int right, bottom;
        };
        std::vector<Corner> corners;  // kept at their distance from bottom-right
    };

    void Create();
    void FitControlTexts();
    void CaptureAnchors();
    void Layout();
    void CentreOnScreen(bool clamp);
    void FillRows(int firstFill);
    void SortRows();
    void UpdateListButtons();
    void Acknowledge();
    void StoreColumnWidths();
    void WriteHeaderKey(const char* key, int value, int& field);

    void OnPreview();
    void OnDelete();
    void OnHangup();
    void OnStartMailer();
    void OnAutoSize(bool checked);
    void OnHeaderClicked(int column);
    // Closing as "Schließen" does; fromControl acknowledges.
    void CloseWindow(bool fromControl);
    void EndDialog(int result);
    void Destroyed();
    void BringToFront();
    void ShowHelpFor(QWidget* widget);
    int HelpIdOf(QWidget* widget) const;

    NotificationContext& ctx_;
    int templateId_;
    QTreeWidget* list_ = nullptr;
    AnimationPlayer* animation_ = nullptr;
    std::unique_ptr<QCollator> collator_;
    QString savedCaption_;
    QString savedHangupLabel_;
    Anchors anchors_;
    int previousRowCount_ = 0;
    int autoClose_ = 0;
    int hangup_ = 0;
    int32_t lastSeenNewCount_ = 0;
    bool listLayoutActive_ = false;
    bool foregroundPending_ = false;
    bool destroyed_ = false;
    QTimer autoCloseTimer_;
    QTimer hangupTimer_;
};

}  // namespace melder
