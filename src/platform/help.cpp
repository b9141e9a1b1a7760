/*
 * Finds the help HTML file, builds URLs to its "ctx<id>" anchors and opens them with the desktop's
 * handler. InstallContextHelp stores the dialog's fallback help id as a property and adds F1 and
 * Shift+F1 shortcuts, plus an event filter for what's-this clicks. Both paths pick the help id
 * through HelpIdFor. It walks from a widget up towards the dialog and takes the first nonzero help
 * id that BuildDialog stored.
 */
#include "platform/help.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWhatsThis>
#include <QWidget>

#include "platform/dialog_template.h"

namespace melder {
namespace {

const char* const kDialogHelpProperty = "melderDialogHelpId";

// An unset property converts to 0, which HelpUrl treats as the contents.
int DialogHelpId(const QWidget* dialog) { return dialog->property(kDialogHelpProperty).toInt(); }

void SetDialogHelpId(QWidget* dialog, int dialogHelpId) { dialog->setProperty(kDialogHelpProperty, dialogHelpId); }

// Catches the what's-this request that no control answered (ours have no
// what's-this text) once it has bubbled up to the dialog.
class WhatsThisFilter : public QObject {
public:
    // Parented to the dialog, so the filter is deleted together with it.
    explicit WhatsThisFilter(QWidget* dialog) : QObject(dialog), dialog_(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != dialog_) return false;
        // Accepting the query tells Qt the dialog offers what's-this help, so the later WhatsThis
        // event arrives here.
        if (event->type() == QEvent::QueryWhatsThis) {
            event->accept();
            return true;
        }
        if (event->type() != QEvent::WhatsThis) return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        // The position is in dialog coordinates; over an empty area childAt gives null, and the
        // dialog's own id is used.
        QWidget* hit = dialog_->childAt(help->pos());
        ShowHelp(HelpIdFor(dialog_, hit ? hit : dialog_, DialogHelpId(dialog_)));
        event->accept();
        return true;
    }

private:
    QWidget* dialog_;
};

}  // namespace

QString HelpFilePath() {
    // The candidates are tried in order: the build-time data directory, then a path relative to
    // the executable, then the source tree. The first existing file wins, with "..", and symbolic
    // links resolved.
    QStringList candidates{QStringLiteral(MELDER_DATA_DIR "/help/melder.html")};
    // applicationDirPath needs an application object, so this candidate is skipped before one
    // exists.
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/melder/help/melder.html");
    candidates << QStringLiteral(MELDER_SOURCE_DIR "/src/res/help/melder.html");
    for (const QString& path : candidates) {
        const QFileInfo info(path);
        if (info.isFile()) return info.canonicalFilePath();
    }
    return {};
}

QUrl HelpUrl(int contextId) {
    const QString path = HelpFilePath();
    if (path.isEmpty()) return {};
    QUrl url = QUrl::fromLocalFile(path);
    // A contextId of 0 or less adds no fragment, so the file opens at its top.
    if (contextId > 0) url.setFragment(QStringLiteral("ctx%1").arg(contextId));
    return url;
}

bool ShowHelp(int contextId) {
    const QUrl url = HelpUrl(contextId);
    // When no file is found the URL is invalid and openUrl is never called.
    return url.isValid() && QDesktopServices::openUrl(url);
}

int HelpIdFor(const QWidget* dialog, const QWidget* widget, int dialogHelpId) {
    // The dialog itself is not checked; a null widget, or a chain without a nonzero id, falls back
    // to dialogHelpId.
    for (const QWidget* w = widget; w && w != dialog; w = w->parentWidget()) {
        if (const int id = ControlHelpId(w)) return id;
    }
    return dialogHelpId;
}

void InstallContextHelp(QWidget* dialog, int dialogHelpId) {
    SetDialogHelpId(dialog, dialogHelpId);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
    // A window shortcut fires whichever child of the dialog has the focus.
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, dialog, [dialog] {
        // With no focus widget, HelpIdFor gets null and returns the dialog's id.
        ShowHelp(HelpIdFor(dialog, QApplication::focusWidget(), DialogHelpId(dialog)));
    });
    // Window managers rarely draw the title bar's help button; Shift+F1
    // enters the same mode from the keyboard.
    auto* shiftF1 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), dialog);
    shiftF1->setContext(Qt::WindowShortcut);
    QObject::connect(shiftF1, &QShortcut::activated, dialog, [] { QWhatsThis::enterWhatsThisMode(); });
    dialog->installEventFilter(new WhatsThisFilter(dialog));
}

}  // namespace melder
