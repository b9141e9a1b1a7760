/*
 * Shows the program's notification-area icon through QSystemTrayIcon. Notify clips any tooltip and
 * hands it to the virtual Apply, which performs the Add, Modify or Delete with Change and then
 * records the outcome with TrayTrace. Icons come from Qt resources named by icon id and are
 * cached, failures included. Clicks on the icon arrive as activation reasons and are passed on as
 * TrayMouse reports. ShowMenu traces a PopupMenu's items and then pops it up at the cursor.
 */
#include "platform/tray_icon.h"

#include <QCursor>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/popup_menu.h"
#include "platform/text_qt.h"
#include "state/cp1252.h"

namespace melder {

bool TrayIcon::Notify(TrayOperation op, int iconId, const std::string* tooltip) {
    if (!tooltip) return Apply(op, iconId, nullptr);
    // substr stops at the end of a shorter tooltip, so only longer ones lose characters. Clipping
    // a copy leaves the caller's string unchanged.
    std::string kept = tooltip->substr(0, kTrayTooltipMax);
    return Apply(op, iconId, &kept);
}

namespace {

// With MELDER_TRAY_TRACE set to a file name, every tray operation and every
// menu shown is appended to that file as one UTF-8 line: what the user
// would see, for tests and diagnosis on desktops without a visible tray.
class TrayTrace {
public:
    TrayTrace() {
        if (const char* path = std::getenv("MELDER_TRAY_TRACE")) path_ = path;
    }
    // done is false when Change refused the operation, and the line still records what was asked,
    // for example modify icon=3 [failed].
    void Operation(TrayOperation op, int iconId, const std::string* tooltip, bool done) {
        if (path_.empty()) return;
        std::string line = op == TrayOperation::Add      ? "add"
                           : op == TrayOperation::Modify ? "modify"
                                                         : "delete";
        if (iconId != 0) line += " icon=" + std::to_string(iconId);
        if (tooltip) line += " tip=" + Cp1252ToUtf8(*tooltip);
        if (!done) line += " [failed]";
        Write(line);
    }
    void Menu(const QMenu& menu) {
        if (path_.empty()) return;
        std::string line = "menu";
        const char* sep = " ";
        for (const QAction* action : menu.actions()) {
            line += sep;
            sep = " | ";
            if (action->isSeparator()) {
                line += "-";
                continue;
            }
            // The Qt action text is already UTF-8 after toStdString, unlike the Windows-1252
            // tooltip, which needs conversion.
            line += action->text().toStdString();
            if (!action->isEnabled()) line += " [grey]";
            if (action == menu.defaultAction()) line += " [default]";
        }
        Write(line);
    }

private:
    void Write(const std::string& line) {
        // The file is opened and closed for every line, so each line reaches the file before the
        // call returns.
        if (FILE* f = std::fopen(path_.c_str(), "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
    std::string path_;
};

class QtTrayIcon : public TrayIcon {
public:
    QtTrayIcon() {
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             // Trigger is a single click. Reasons not listed here, such as a
                             // middle click, are ignored.
                             switch (reason) {
                             case QSystemTrayIcon::Trigger: ReportMouse(TrayMouse::LeftDown); break;
                             case QSystemTrayIcon::DoubleClick:
                                 ReportMouse(TrayMouse::LeftDoubleClick);
                                 break;
                             case QSystemTrayIcon::Context: ReportMouse(TrayMouse::RightDown); break;
                             default: break;
                             }
                         });
    }

    void ShowMenu(PopupMenu& menu) override {
        trace_.Menu(*menu.qmenu());
        menu.qmenu()->popup(QCursor::pos());
    }

protected:
    bool Apply(TrayOperation op, int iconId, const std::string* tooltip) override {
        const bool done = Change(op, iconId, tooltip);
        trace_.Operation(op, iconId, tooltip, done);
        return done;
    }

private:
    bool Change(TrayOperation op, int iconId, const std::string* tooltip) {
        QIcon picture;
        // An iconId of 0 keeps the current picture. A non-zero id that cannot be loaded fails the
        // whole operation before anything changes.
        if (iconId != 0) {
            picture = Load(iconId);
            if (picture.isNull()) return false;
        }
        switch (op) {
        // Add succeeds even when the icon is already shown, while Modify and Delete fail until an
        // Add has been made.
        case TrayOperation::Add:
            Set(iconId, picture, tooltip);
            icon_.show();
            added_ = true;
            return true;
        case TrayOperation::Modify:
            if (!added_) return false;
            Set(iconId, picture, tooltip);
            return true;
        case TrayOperation::Delete:
            if (!added_) return false;
            icon_.hide();
            added_ = false;
            return true;
        }
        return false;
    }

    // A null tooltip leaves the current tooltip as it is.
    void Set(int iconId, const QIcon& picture, const std::string* tooltip) {
        if (iconId != 0) icon_.setIcon(picture);
        if (tooltip) icon_.setToolTip(ToQt(*tooltip));
    }

    QIcon Load(int iconId) {
        auto it = cache_.find(iconId);
        if (it != cache_.end()) return it->second;
        const QString path = QStringLiteral(":/icons/%1.svg").arg(iconId);
        QIcon picture;
        if (QFile::exists(path)) picture = QIcon(path);
        // A resource whose picture cannot be rendered at 32 by 32 counts as missing.
        if (!picture.isNull() && picture.pixmap(32, 32).isNull()) picture = QIcon();
        // Missing icons are cached as null too, so the resource is looked up only once per id.
        cache_[iconId] = picture;
        return picture;
    }

    QSystemTrayIcon icon_;
    TrayTrace trace_;
    bool added_ = false;
    std::map<int, QIcon> cache_;
};

}  // namespace

std::unique_ptr<TrayIcon> CreateSystemTrayIcon() { return std::make_unique<QtTrayIcon>(); }

}  // namespace melder
