#include "platform/file_time.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace vardelo {

namespace {

constexpr int kFirstDosYear = 1980;
constexpr int kLastDosYear = 2107;

}  // namespace

std::optional<std::time_t> dos_representable_time(std::time_t modification_time) {
    std::tm local{};
    if (!::localtime_r(&modification_time, &local)) return std::nullopt;
    const int year = local.tm_year + 1900;
    if (year < kFirstDosYear || year > kLastDosYear) return std::nullopt;
    // Local time and UTC differ by whole minutes, so rounding the UTC seconds
    // down to an even number rounds the local clock time the same way; the
    // instant also survives a change of daylight-saving offset unchanged.
    return modification_time - (modification_time % 2);
}

void copy_modification_time(const std::string& source, const std::string& output) {
    struct stat info {};
    if (::stat(source.c_str(), &info) != 0) return;
    const auto time = dos_representable_time(info.st_mtim.tv_sec);
    if (!time) return;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {*time, 0}};
    ::utimensat(AT_FDCWD, output.c_str(), times, 0);
}

}  // namespace vardelo
