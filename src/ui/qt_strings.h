#pragma once

#include <QString>
#include <string>

namespace vardelo {

// File names are bytes on Linux and need not be UTF-8; these keep them as the
// file system gives them wherever Qt can.
QString name_to_qstring(const std::string& name);
std::string qstring_to_name(const QString& name);

// The program's own texts (captions, status words, numbers) are UTF-8.
QString text_to_qstring(const std::string& text);
std::string qstring_to_text(const QString& text);

}  // namespace vardelo
