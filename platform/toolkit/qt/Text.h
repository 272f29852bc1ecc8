// Windows-1252 bytes to Qt strings and back.
#pragma once

#include <QList>
#include <QString>
#include <string>

namespace toolkit {

// Plain text, as in captions: each byte as its Windows-1252 character.
QString TextToQString(const std::string& bytes);
std::string TextFromQString(const QString& text);

// Memo lines: control bytes as visible control pictures, one column each.
QString LineToQString(const std::string& bytes);
std::string LineFromQString(const QString& text);

}  // namespace toolkit
