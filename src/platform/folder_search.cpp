#include "platform/folder_search.h"

#include <dirent.h>
#include <memory>
#include <sys/stat.h>

#include "platform/paths.h"

namespace vardelo {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Only the attributes that can make a search pass over an entry are worked
// out; read-only never does, so it costs no system call here.
std::uint32_t selective_attributes(const std::string& folder, const std::string& name) {
    std::uint32_t attributes = 0;
    if (!name.empty() && name.front() == '.') attributes |= attribute::kHidden;
    struct stat info {};
    if (::stat(join_path(folder, name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        attributes |= attribute::kFolder;
    }
    return attributes;
}

}  // namespace

bool passed_over(std::uint32_t entry_attributes, std::uint32_t mask) {
    constexpr std::uint32_t excluding =
        attribute::kHidden | attribute::kSystem | attribute::kVolumeLabel | attribute::kFolder;
    return (entry_attributes & excluding & ~mask) != 0;
}

std::vector<std::string> search_folder(const std::string& folder, std::uint32_t mask) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (!passed_over(selective_attributes(folder, name), mask)) names.push_back(name);
    }
    return names;
}

}  // namespace vardelo
