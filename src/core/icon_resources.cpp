#include <QtCore/qglobal.h>
#include <QtCore/qresource.h>

#include "core/tray_icons.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitIcons() { Q_INIT_RESOURCE(icons); }

namespace melder {

void InitIconResources() { InitIcons(); }

}  // namespace melder
