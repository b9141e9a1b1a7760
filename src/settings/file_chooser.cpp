/*
 * Turns a file request into a Qt open-file dialog. PrepareFileChooser derives the start folder,
 * proposed name, default suffix and name filters without any UI. ChooseFile applies that setup to
 * a QFileDialog that accepts only an existing file, and returns the first chosen path. The filters
 * come from a string resource holding display texts and patterns in turn.
 */
#include "settings/file_chooser.h"

#include <QFileDialog>

#include "core/messages/messages.h"
#include "platform/text_qt.h"
#include "settings/dialog_support.h"

namespace melder {

FileChooserSetup PrepareFileChooser(const FileChooserRequest& request) {
    FileChooserSetup setup;
    setup.folder = ToQt(request.startFolder);
    setup.defaultSuffix = ToQt(request.extension);
    const std::string& text = request.currentText;
    if (!text.empty()) {
        // Examples: "/home/u/mail" gives folder "/home/u" and name "mail"; "/mail" gives folder
        // "/"; "mail" keeps the start folder; "dir/" proposes an empty name.
        const size_t slash = text.rfind('/');
        if (slash == std::string::npos) {
            setup.proposedName = ToQt(text);
        } else {
            setup.folder = ToQt(slash == 0 ? std::string("/") : text.substr(0, slash));
            setup.proposedName = ToQt(text.substr(slash + 1));
        }
    } else if (!request.extension.empty()) {
        // This pattern is only shown; ChooseFile never selects a name containing '*'.
        setup.proposedName = QStringLiteral("*.") + ToQt(request.extension);
    }

    // "text#pattern#text#pattern#": pairs of a display text and a pattern.
    const std::string pairs = LoadString(512, 32, request.extension.c_str(), request.extension.c_str());
    // The trailing '#' leaves an empty last part. Stepping in pairs while i + 1 < size drops any
    // such unpaired part.
    const QStringList parts = ToQt(pairs).split(QLatin1Char('#'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        if (pattern.isEmpty() || pattern == QLatin1String("*.")) continue;  // no extension given
        // "*.*" means every file, with or without a dot in its name.
        if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        // Each filter reads "text (pattern)"; with HideNameFilterDetails set in ChooseFile, only
        // the text is shown.
        setup.nameFilters << QStringLiteral("%1 (%2)").arg(parts[i], pattern);
    }
    return setup;
}

std::optional<QString> ChooseFile(const FileChooserRequest& request) {
    const FileChooserSetup setup = PrepareFileChooser(request);
    QFileDialog dialog(request.owner, ToQt(request.title), setup.folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(setup.nameFilters);
    if (!setup.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(setup.defaultSuffix);
    // A proposal containing '*' is a pattern rather than a file, so it is not selected.
    if (!setup.proposedName.isEmpty() && !setup.proposedName.contains(QLatin1Char('*')))
        dialog.selectFile(setup.proposedName);
    // Cancel or an empty selection give nothing; otherwise only the first selected file counts.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.front();
}

}  // namespace melder
