/*
 * Converts between std::string and QString. File names go through Qt's local file name encoding,
 * so their bytes survive a round trip wherever that encoding allows. The program's own texts go
 * through UTF-8.
 */
#include "ui/qt_strings.h"

#include <QByteArray>
#include <QFile>

namespace vardelo {

QString name_to_qstring(const std::string& name) {
    // The explicit length keeps bytes after any null character.
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

std::string qstring_to_name(const QString& name) {
    const QByteArray bytes = QFile::encodeName(name);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString text_to_qstring(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string qstring_to_text(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace vardelo
