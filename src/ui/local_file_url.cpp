/*
 * Builds a strict file URL by percent-encoding the path's bytes, leaving "/" unencoded as the
 * separator.
 */
#include "ui/local_file_url.h"

#include <QByteArray>

namespace vardelo {

QUrl local_file_url(const std::string& path) {
    const QByteArray name(path.data(), static_cast<qsizetype>(path.size()));
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + name.toPercentEncoding("/"), QUrl::StrictMode);
}

}  // namespace vardelo
