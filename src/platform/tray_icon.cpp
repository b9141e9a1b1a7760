#include "platform/tray_icon.h"

#include <QCursor>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <map>

#include "platform/popup_menu.h"
#include "state/cp1252.h"

namespace melder {

bool TrayIcon::Notify(TrayOperation op, int iconId, const std::string* tooltip) {
    if (!tooltip) return Apply(op, iconId, nullptr);
    std::string kept = tooltip->substr(0, kTrayTooltipMax);
    return Apply(op, iconId, &kept);
}

namespace {

class QtTrayIcon : public TrayIcon {
public:
    QtTrayIcon() {
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                         [this](QSystemTrayIcon::ActivationReason reason) {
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

    void ShowMenu(PopupMenu& menu) override { menu.qmenu()->popup(QCursor::pos()); }

protected:
    bool Apply(TrayOperation op, int iconId, const std::string* tooltip) override {
        QIcon picture;
        if (iconId != 0) {
            picture = Load(iconId);
            if (picture.isNull()) return false;
        }
        switch (op) {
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

private:
    void Set(int iconId, const QIcon& picture, const std::string* tooltip) {
        if (iconId != 0) icon_.setIcon(picture);
        if (tooltip) icon_.setToolTip(QString::fromStdString(Cp1252ToUtf8(*tooltip)));
    }

    QIcon Load(int iconId) {
        auto it = cache_.find(iconId);
        if (it != cache_.end()) return it->second;
        const QString path = QStringLiteral(":/icons/%1.svg").arg(iconId);
        QIcon picture;
        if (QFile::exists(path)) picture = QIcon(path);
        if (!picture.isNull() && picture.pixmap(32, 32).isNull()) picture = QIcon();
        cache_[iconId] = picture;
        return picture;
    }

    QSystemTrayIcon icon_;
    bool added_ = false;
    std::map<int, QIcon> cache_;
};

}  // namespace

std::unique_ptr<TrayIcon> CreateSystemTrayIcon() { return std::make_unique<QtTrayIcon>(); }

}  // namespace melder
