#pragma once
// The program's help: one German HTML file with an anchor per context id
// that the windows pass ("ctx<id>"), opened in the desktop's browser.
// Dialogs get F1 (help for the focused control) and the what's-this mode
// of the title bar's help button or Shift+F1 (help for the clicked control).
#include <QString>
#include <QUrl>

class QWidget;

namespace melder {

// The installed help file, else the one beside the source tree (a build
// that was never installed). Empty when neither exists.
QString HelpFilePath();

// The help file's URL at the anchor of contextId; 0 gives the contents.
QUrl HelpUrl(int contextId);

// Opens the help with the desktop's handler; false when that failed or
// there is no help file.
bool ShowHelp(int contextId);
inline bool ShowHelpContents() { return ShowHelp(0); }

// The context id for a widget of a dialog built from a template: the id of
// the control that holds it, else dialogHelpId.
int HelpIdFor(const QWidget* dialog, const QWidget* widget, int dialogHelpId);

// F1, Shift+F1 and the title bar's help button for dialog.
void InstallContextHelp(QWidget* dialog, int dialogHelpId);

}  // namespace melder
