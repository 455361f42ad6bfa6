#include "platform/atomic_write.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/file_errors.h"
#include "platform/paths.h"
#include "platform/regular_file.h"

namespace vardelo {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw FileError(what + " " + path + ": " + std::strerror(error));
}

// Removes the temporary file unless the rename has taken it over.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) {
        name_ = target + std::string(kTemporaryInfix) + "XXXXXX";
        std::vector<char> pattern(name_.begin(), name_.end());
        pattern.push_back('\0');
        fd_ = UniqueFd(::mkostemp(pattern.data(), O_CLOEXEC));
        if (!fd_) fail("cannot create a file in the folder of", target, errno);
        name_.assign(pattern.data());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!kept_) ::unlink(name_.c_str());
    }

    int fd() const { return fd_.get(); }
    const std::string& name() const { return name_; }
    void keep() { kept_ = true; }
    // A failing close can report a write that the disk refused late.
    void close() {
        if (::close(fd_.release()) != 0) fail("cannot write", name_, errno);
    }

private:
    std::string name_;
    UniqueFd fd_;
    bool kept_ = false;
};

void write_all(int fd, std::span<const std::uint8_t> bytes, const std::string& target) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", target, errno);
        }
        done += static_cast<std::size_t>(wrote);
    }
}

// The process's umask, read without changing it (umask() can only be read by
// setting it, which would race with anything else creating files).
mode_t current_umask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    return 022;
}

void flush_folder_of(const std::string& target) {
    const std::string folder = parent_folder(target);
    const UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new file is already in place; a folder that cannot be flushed is not
    // a failure of the write.
    if (fd) ::fsync(fd.get());
}

}  // namespace

void write_file_atomically(const std::string& target, std::span<const std::uint8_t> bytes,
                           const AtomicWriteOptions& options) {
    TemporaryFile temporary(target);
    write_all(temporary.fd(), bytes, target);
    if (::fchmod(temporary.fd(), options.mode.value_or(0666 & ~current_umask())) != 0) {
        fail("cannot set the permissions of", temporary.name(), errno);
    }
    if (::fsync(temporary.fd()) != 0) fail("cannot flush", target, errno);
    temporary.close();
    if (::rename(temporary.name().c_str(), target.c_str()) != 0) fail("cannot replace", target, errno);
    temporary.keep();
    if (options.flush_folder) flush_folder_of(target);
}

}  // namespace vardelo
