/*
 * Registers this object as QDesktopServices handler for each given scheme, so Open appends every
 * opened URL to opened, and removes those handlers on destruction.
 */
#include "settings_dialogs/url_catcher.h"

#include <QDesktopServices>

namespace melder::test {

UrlCatcher::UrlCatcher(std::initializer_list<const char*> schemes) {
    for (const char* s : schemes) {
        schemes_ << QString::fromLatin1(s);
        QDesktopServices::setUrlHandler(schemes_.back(), this, "Open");
    }
}

UrlCatcher::~UrlCatcher() {
    for (const QString& s : schemes_) QDesktopServices::unsetUrlHandler(s);
}

void UrlCatcher::Open(const QUrl& url) { opened.push_back(url); }

}  // namespace melder::test
