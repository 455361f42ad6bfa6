/*
 * Thin wrappers over stat, lstat and mkdir that answer with a bool or a size instead of reporting
 * errno.
 */
#include "platform/file_system.h"

#include <sys/stat.h>

namespace vardelo {

bool folder_exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool entry_exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool create_folder(const std::string& path) {
    // 0777 is narrowed by the process umask, so a umask of 022 leaves 0755.
    return ::mkdir(path.c_str(), 0777) == 0;
}

std::int64_t file_size_or_zero(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return static_cast<std::int64_t>(info.st_size);
}

}  // namespace vardelo
