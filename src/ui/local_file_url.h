#pragma once

#include <QUrl>
#include <string>

namespace vardelo {

// The file URL of a local path given as the bytes of its name. Every byte
// outside the unreserved set is percent-encoded, so a name that is not UTF-8
// reaches the desktop's opener as it is on disk instead of being decoded with
// replacement characters into a path that does not exist.
QUrl local_file_url(const std::string& path);

}  // namespace vardelo
