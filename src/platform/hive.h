#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/registry_export.h"
#include "platform/regular_file.h"

namespace vardelo {

// A write that the hive refuses: a key path or value name that its file
// cannot carry, or data that would take the file past kMaxExportBytes.
struct HiveLimitExceeded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where the current user's hive lives: $XDG_CONFIG_HOME/Tolvenk/Vardelo.reg,
// or $HOME/.config/Tolvenk/Vardelo.reg when XDG_CONFIG_HOME is unset, empty or
// not an absolute path. Throws FileError when HOME is not known either.
std::string default_hive_path();

// The current user's part of the registry, kept in one file in the text form
// of a registry export. Key paths leave out the root HKEY_CURRENT_USER.
//
// Opening takes an advisory lock that is held until close or destruction, so
// two copies of the program never read and write the file at the same time.
// Changes stay in memory until close, which writes the file once and
// atomically: a crash or a kill at any moment leaves the old file or the new
// one, never a torn one. An object destroyed without close drops its changes.
class Hive {
public:
    // Creates the folder (mode 0700) when it is missing, takes the lock and
    // reads the file; a missing file is an empty hive. A file that is not a
    // registry export, larger than kMaxExportBytes, or one whose contents
    // would take more than kMaxExportBytes written back (so that the file
    // could never be saved again), is renamed aside to "<path>.bad-YYYYMMDD-HHMMSS" and the hive starts empty. Temporary files
    // left by a copy that was killed while saving are removed. Throws FileError
    // when the folder cannot be made, the lock not taken within ten seconds, or
    // the file not read or set aside. In a folder where the lock file cannot be
    // made for lack of rights the hive is read without the lock: nobody can
    // save there, and close fails only if there is something to write.
    explicit Hive(std::string path);
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;
    ~Hive() = default;

    const std::string& path() const { return path_; }
    const RegistryExport& contents() const { return contents_; }

    // A key exists when it was created or a key below it was.
    bool key_exists(std::string_view key) const;
    // Creates a key (and so its parents). Creating an existing key changes
    // nothing. Throws HiveLimitExceeded.
    void create_key(std::string_view key);

    // The value, or nullptr when the key or the value does not exist.
    const RegistryValue* find_value(std::string_view key, std::string_view name) const;

    // Writes a value, creating its key when missing. An existing value of the
    // same name keeps its place and its spelling. Throws HiveLimitExceeded.
    void set_value(std::string_view key, RegistryValue value);
    void write_string(std::string_view key, std::string_view name, std::string_view text);
    void write_dword(std::string_view key, std::string_view name, std::uint32_t number);

    // Writes the file when its keys or values changed, or when there was no
    // file and the hive now holds a key: a temporary file in the same folder, fsync,
    // rename over the file, fsync of the folder. Then releases the lock. On
    // failure the old file stays as it was, no temporary file is left, and
    // FileError is thrown; the lock is then held until destruction.
    void close();
    bool is_open() const { return open_; }

private:
    void check_size_after(std::size_t added, std::size_t removed) const;

    std::string path_;
    bool open_ = true;
    UniqueFd lock_;
    RegistryExport contents_;
    // What the file held when it was read, so that a close that changed
    // nothing leaves the file untouched, comments and all.
    RegistryExport contents_read_;
    bool file_existed_ = false;
    mode_t file_mode_ = 0600;
    // The size of write_registry_export(contents_), kept up to date.
    std::size_t text_size_ = 0;
};

}  // namespace vardelo
