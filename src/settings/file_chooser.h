#pragma once
// The open-file dialog of the properties dialog: proposes the file the
// field names (its folder as the start folder), filters by the extension
// and by all files, and accepts only a file that exists.
#include <QString>
#include <QStringList>
#include <optional>

#include "settings/settings_env.h"

namespace melder {

struct FileChooserSetup {
    QString folder;
    QString proposedName;   // empty when there is nothing to propose
    QStringList nameFilters;  // Qt form: "text (pattern)"
    QString defaultSuffix;
};

// Splits the field's text at its last "/" into folder and name; a text
// without one is a name in the request's start folder; an empty text
// proposes "*.<ext>". The filters come from string 32.
FileChooserSetup PrepareFileChooser(const FileChooserRequest& request);

// Shows the dialog; the chosen path, or nothing when the user cancelled.
std::optional<QString> ChooseFile(const FileChooserRequest& request);

}  // namespace melder
