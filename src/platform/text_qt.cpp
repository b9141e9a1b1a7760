/*
 * Converts between Windows-1252 bytes and QString, passing through UTF-8 in both directions.
 */
#include "platform/text_qt.h"

#include "state/cp1252.h"

namespace melder {

QString ToQt(std::string_view cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

std::string FromQt(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

}  // namespace melder
