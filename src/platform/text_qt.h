#pragma once
// The program's texts are Windows-1252 bytes; Qt speaks UTF-16. Every
// window converts at this one boundary.
#include <QString>
#include <string>
#include <string_view>

namespace melder {

QString ToQt(std::string_view cp1252);
// Characters that Windows-1252 cannot hold become '?'.
std::string FromQt(const QString& text);

}  // namespace melder
