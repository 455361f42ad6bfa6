#include "platform/hive.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/atomic_write.h"
#include "platform/file_errors.h"
#include "platform/paths.h"
#include "platform/regular_file.h"

namespace vardelo {

namespace {

constexpr std::string_view kHiveRelativePath = "Tolvenk/Vardelo.reg";
// Another copy holds the lock only while it reads or writes the file, which
// takes milliseconds. A copy stopped in the middle must not freeze this one.
constexpr auto kLockPatience = std::chrono::seconds(10);
constexpr auto kLockRetryPause = std::chrono::milliseconds(20);
constexpr int kMaxSetAsideAttempts = 100;

[[noreturn]] void throw_errno(const std::string& what, const std::string& path, int error) {
    throw FileError(what + " " + path + ": " + std::strerror(error));
}

// Makes the folder and its missing parents, one level at a time.
void make_folders(const std::string& folder) {
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            throw_errno("cannot create folder", part, errno);
        }
        if (end == std::string::npos) break;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) throw_errno("cannot examine folder", folder, errno);
    if (!S_ISDIR(info.st_mode)) throw FileError("not a folder: " + folder);
}

// Returns no descriptor when the lock file cannot be made because the folder
// is read-only for us: nobody can save there then, and reading alone is safe.
UniqueFd take_lock(const std::string& lock_path) {
    UniqueFd fd(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
    if (!fd && (errno == EACCES || errno == EPERM || errno == EROFS)) return fd;
    if (!fd) throw_errno("cannot open lock file", lock_path, errno);
    const auto give_up = std::chrono::steady_clock::now() + kLockPatience;
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) throw_errno("cannot lock", lock_path, errno);
        if (std::chrono::steady_clock::now() >= give_up) {
            throw FileError("the settings file is locked by another process: " + lock_path);
        }
        std::this_thread::sleep_for(kLockRetryPause);
    }
    return fd;
}

struct FileContents {
    bool exists = false;
    bool too_large = false;
    mode_t mode = 0600;
    std::string text;
};

FileContents read_hive_file(const std::string& path) {
    FileContents contents;
    // O_NONBLOCK keeps a FIFO in the file's place from blocking the open.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        if (errno == ENOENT) return contents;
        throw_errno("cannot open", path, errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw_errno("cannot examine", path, errno);
    if (!S_ISREG(info.st_mode)) throw FileError("not a regular file: " + path);
    contents.exists = true;
    contents.mode = info.st_mode & 07777;
    if (static_cast<std::uint64_t>(info.st_size) > kMaxExportBytes) {
        contents.too_large = true;
        return contents;
    }
    const std::vector<std::uint8_t> bytes = read_open_file(fd.get(), static_cast<std::size_t>(info.st_size), path);
    contents.text.assign(bytes.begin(), bytes.end());
    return contents;
}

std::string local_time_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32] = "unknown-time";
    if (::localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

bool path_taken(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// Keeps an unreadable file for the user instead of overwriting it. The lock
// makes the check for a free name and the rename one step for every copy of
// this program.
void set_aside(const std::string& path) {
    const std::string base = path + ".bad-" + local_time_stamp();
    for (int attempt = 1; attempt <= kMaxSetAsideAttempts; ++attempt) {
        const std::string aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (path_taken(aside)) continue;
        if (::rename(path.c_str(), aside.c_str()) != 0) throw_errno("cannot set aside", path, errno);
        return;
    }
    throw FileError("cannot set aside " + path + ": too many files set aside already");
}

// A copy killed while saving leaves its temporary file behind. Under the lock
// no other copy is writing one, so every such file is a leftover.
void remove_leftover_temporaries(const std::string& path) {
    const std::string prefix = last_component(path) + std::string(kTemporaryInfix);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(parent_folder(path).c_str()), ::closedir);
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (std::string_view(entry->d_name).starts_with(prefix)) {
            ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
        }
    }
}

// Saving through a symbolic link replaces the file it points to, so a hive
// kept elsewhere (a folder of dotfiles) stays linked.
std::string write_target(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

void replace_file(const std::string& path, std::string_view text, mode_t mode) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    write_file_atomically(path, bytes, AtomicWriteOptions{mode, true});
}

bool names_key_or_parent(std::string_view stored, std::string_view key) {
    if (stored.size() < key.size() || !registry_names_equal(stored.substr(0, key.size()), key)) return false;
    return stored.size() == key.size() || stored[key.size()] == '\\';
}

std::optional<std::size_t> index_of_key(const RegistryExport& contents, std::string_view key) {
    for (std::size_t i = 0; i < contents.keys.size(); ++i) {
        if (registry_names_equal(contents.keys[i].path, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> index_of_value(const RegistryKey& key, std::string_view name) {
    for (std::size_t i = 0; i < key.values.size(); ++i) {
        if (registry_names_equal(key.values[i].name, name)) return i;
    }
    return std::nullopt;
}

void check_key_path(std::string_view key) {
    if (!valid_key_path(key)) throw HiveLimitExceeded("not a valid key path: " + std::string(key));
}

}  // namespace

std::string default_hive_path() {
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    if (config_home && config_home[0] == '/') {
        return std::string(config_home) + "/" + std::string(kHiveRelativePath);
    }
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        throw FileError("cannot find the settings folder: neither XDG_CONFIG_HOME nor HOME is set");
    }
    return std::string(home) + "/.config/" + std::string(kHiveRelativePath);
}

Hive::Hive(std::string path) : path_(std::move(path)) {
    if (path_.empty()) throw FileError("no path given for the settings file");
    make_folders(parent_folder(path_));
    lock_ = take_lock(path_ + ".lock");
    if (lock_) remove_leftover_temporaries(path_);
    FileContents file = read_hive_file(path_);
    file_existed_ = file.exists;
    file_mode_ = file.mode;
    bool parsed = !file.too_large;
    if (file.exists && parsed) {
        try {
            contents_ = parse_registry_export(file.text);
        } catch (const RegistryExportError&) {
            parsed = false;
        }
    }
    text_size_ = write_registry_export(contents_).size();
    // The writer may spend more bytes than the file did (short hex bytes,
    // dwords of few digits, wrapped hex lines): a file that parses can still
    // be one that, written back, the reader would refuse, and every write to
    // it would be refused as over the limit.
    if (parsed && text_size_ > kMaxExportBytes) parsed = false;
    if (!parsed) {
        set_aside(path_);
        file_existed_ = false;
        contents_ = RegistryExport{};
        text_size_ = write_registry_export(contents_).size();
    }
    contents_read_ = contents_;
}

bool Hive::key_exists(std::string_view key) const {
    return std::any_of(contents_.keys.begin(), contents_.keys.end(),
                       [key](const RegistryKey& stored) { return names_key_or_parent(stored.path, key); });
}

void Hive::create_key(std::string_view key) {
    check_key_path(key);
    if (key_exists(key)) return;
    const std::size_t added = exported_key_size(key);
    check_size_after(added, 0);
    contents_.keys.push_back(RegistryKey{std::string(key), {}});
    text_size_ += added;
}

const RegistryValue* Hive::find_value(std::string_view key, std::string_view name) const {
    const auto key_index = index_of_key(contents_, key);
    if (!key_index) return nullptr;
    const RegistryKey& stored = contents_.keys[*key_index];
    const auto value_index = index_of_value(stored, name);
    return value_index ? &stored.values[*value_index] : nullptr;
}

void Hive::set_value(std::string_view key, RegistryValue value) {
    check_key_path(key);
    if (!valid_value_name(value.name)) throw HiveLimitExceeded("not a valid value name: " + value.name);
    const auto key_index = index_of_key(contents_, key);
    const auto value_index =
        key_index ? index_of_value(contents_.keys[*key_index], value.name) : std::nullopt;
    const RegistryValue* old = value_index ? &contents_.keys[*key_index].values[*value_index] : nullptr;
    if (old) value.name = old->name;
    const std::size_t added = (key_index ? 0 : exported_key_size(key)) + exported_value_size(value);
    const std::size_t removed = old ? exported_value_size(*old) : 0;
    check_size_after(added, removed);

    RegistryKey& stored = key_index ? contents_.keys[*key_index]
                                    : contents_.keys.emplace_back(RegistryKey{std::string(key), {}});
    if (value_index) {
        stored.values[*value_index] = std::move(value);
    } else {
        stored.values.push_back(std::move(value));
    }
    text_size_ = text_size_ + added - removed;
}

void Hive::write_string(std::string_view key, std::string_view name, std::string_view text) {
    set_value(key, make_string_value(std::string(name), text));
}

void Hive::write_dword(std::string_view key, std::string_view name, std::uint32_t number) {
    set_value(key, make_dword_value(std::string(name), number));
}

void Hive::check_size_after(std::size_t added, std::size_t removed) const {
    if (text_size_ + added - removed > kMaxExportBytes) {
        throw HiveLimitExceeded("the settings file would grow past " + std::to_string(kMaxExportBytes) +
                                " bytes");
    }
}

void Hive::close() {
    if (!open_) return;
    const bool changed = file_existed_ ? contents_ != contents_read_ : !contents_.keys.empty();
    if (changed) replace_file(write_target(path_), write_registry_export(contents_), file_mode_);
    open_ = false;
    lock_ = UniqueFd();
}

}  // namespace vardelo
