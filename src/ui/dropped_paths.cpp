/*
 * Reads the local paths of a drop. The text/uri-list lines are preferred and percent-decoded to
 * raw bytes; Qt's decoded URLs are used only when that format is absent.
 */
#include "ui/dropped_paths.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

#include "ui/qt_strings.h"

namespace vardelo {

namespace {

constexpr char kUriListType[] = "text/uri-list";

bool is_local_host(const QByteArray& host) {
    return host.isEmpty() || host == "localhost" || host == QSysInfo::machineHostName().toUtf8();
}

// The path of one file URI, percent-decoded to bytes. Decoding the bytes
// ourselves, rather than through QUrl, keeps names that are not UTF-8 intact.
std::string local_path_of_uri(QByteArray uri) {
    // Trimming also drops the carriage return left by splitting CRLF lines on '\n'. Lines that
    // start with '#' are comments in this format.
    uri = uri.trimmed();
    if (uri.isEmpty() || uri.startsWith('#')) return {};
    if (!uri.left(5).toLower().startsWith("file:")) return {};
    QByteArray rest = uri.mid(5);
    if (rest.startsWith("//")) {
        const qsizetype path_start = rest.indexOf('/', 2);
        if (path_start < 0) return {};
        if (!is_local_host(rest.mid(2, path_start - 2))) return {};
        rest = rest.mid(path_start);
    }
    if (!rest.startsWith('/')) return {};
    const QByteArray path = QByteArray::fromPercentEncoding(rest);
    return std::string(path.constData(), static_cast<std::size_t>(path.size()));
}

}  // namespace

std::vector<std::string> dropped_local_paths(const QMimeData& data) {
    std::vector<std::string> paths;
    if (data.hasFormat(kUriListType)) {
        for (const QByteArray& line : data.data(kUriListType).split('\n')) {
            std::string path = local_path_of_uri(line);
            if (!path.empty()) paths.push_back(std::move(path));
        }
        // Once the list format is present, the URL fallback is never used, even if no line was
        // local.
        return paths;
    }
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) paths.push_back(qstring_to_name(url.toLocalFile()));
    }
    return paths;
}

}  // namespace vardelo
