/*
 * TempFolder makes a uniquely named folder with mkdtemp and deletes it with all its contents when
 * destroyed. It first gives the owner full rights on every folder inside, so read-only folders
 * don't block removal. ScopedHome holds a TempFolder and points HOME and XDG_CONFIG_HOME at it.
 * Its destructor restores the earlier values, or unsets a variable that was unset before.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vardelo::testing {

TempFolder::TempFolder() {
    // mkdtemp fills in the XXXXXX in place, so it is given the string's own writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "vardelo-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // Every step reports into this error_code and nothing is checked, so the destructor never
    // throws.
    std::error_code ignored;
    // Folders a test made read-only must be writable again to be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Symlinked folders are passed over, so permissions are changed only inside the folder
        // itself.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(path_, ignored);
}

namespace {

// present tells an unset variable apart from one set to the empty string.
std::string environment(const char* name, bool& present) {
    const char* value = std::getenv(name);
    present = value != nullptr;
    return present ? value : "";
}

void restore(const char* name, bool present, const std::string& value) {
    if (present) {
        ::setenv(name, value.c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

}  // namespace

// home_ is the first member, so the folder already exists when the old values are saved and the
// variables pointed at it.
ScopedHome::ScopedHome() {
    saved_home_ = environment("HOME", had_home_);
    saved_config_ = environment("XDG_CONFIG_HOME", had_config_);
    ::setenv("HOME", home_.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home_.path() + "/.config").c_str(), 1);
}

ScopedHome::~ScopedHome() {
    restore("HOME", had_home_, saved_home_);
    restore("XDG_CONFIG_HOME", had_config_, saved_config_);
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Empty when the build defines no data folder or it is not a directory.
std::string testdata_folder() {
#ifdef VARDELO_TESTDATA_DIR
    if (std::filesystem::is_directory(VARDELO_TESTDATA_DIR)) return VARDELO_TESTDATA_DIR;
#endif
    return "";
}

}  // namespace vardelo::testing
