/*
 * Opens files only after they prove to be regular files, and reads them whole or in part. UniqueFd
 * and UniqueFile close what they own on every exit path, including the exceptions thrown on
 * failure. open_regular_file is the one gate that the stream, prefix and whole-file readers all
 * open through. The readers then share read_open_file, which loops over read() until the count is
 * met or the file ends.
 */
#include "platform/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_errors.h"

namespace vardelo {

// Without the self-check, moving a UniqueFd into itself would close the descriptor and then keep
// the closed number.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void FileCloser::operator()(std::FILE* file) const {
    if (file) std::fclose(file);
}

namespace {

// Builds messages like "cannot open PATH: reason", taking the reason from the error number the
// caller passes.
[[noreturn]] void throw_file_error(const std::string& what, const std::string& path, int error) {
    throw FileError(what + " " + path + ": " + std::strerror(error));
}

}  // namespace

UniqueFd open_regular_file(const std::string& path) {
    // O_NONBLOCK keeps open() itself from waiting on a FIFO; the fstat below then
    // refuses it. It has no effect on reads from a regular file.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) throw_file_error("cannot open", path, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw_file_error("cannot examine", path, errno);
    if (!S_ISREG(info.st_mode)) throw FileError("not a regular file: " + path);
    return fd;
}

UniqueFile open_regular_stream(const std::string& path) {
    UniqueFd fd = open_regular_file(path);
    // Until fdopen succeeds, fd still owns the descriptor, so a failure closes it. After success
    // the stream owns it, and release keeps fd's destructor from closing it a second time.
    std::FILE* stream = ::fdopen(fd.get(), "rb");
    if (!stream) throw_file_error("cannot read", path, errno);
    fd.release();
    return UniqueFile(stream);
}

std::uint64_t open_file_size(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw FileError(std::string("cannot examine file: ") + std::strerror(errno));
    return static_cast<std::uint64_t>(info.st_size);
}

std::vector<std::uint8_t> read_open_file(int fd, std::size_t count, const std::string& path) {
    std::vector<std::uint8_t> bytes(count);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            // A read interrupted by a signal is retried rather than reported.
            if (errno == EINTR) continue;
            throw_file_error("cannot read", path, errno);
        }
        if (got == 0) break;  // the file shrank while we read it
        done += static_cast<std::size_t>(got);
    }
    // Trims the buffer when the file ended early, so the size of the result is the count actually
    // read.
    bytes.resize(done);
    return bytes;
}

std::vector<std::uint8_t> read_regular_file_start(const std::string& path, std::size_t count) {
    const UniqueFd fd = open_regular_file(path);
    return read_open_file(fd.get(), count, path);
}

std::vector<std::uint8_t> read_regular_file(const std::string& path, std::uint64_t max_bytes) {
    const UniqueFd fd = open_regular_file(path);
    const std::uint64_t size = open_file_size(fd.get());
    // The size is checked before any buffer is allocated. A file that grows after the fstat is
    // still read only up to the size found.
    if (size > max_bytes) {
        throw FileTooLarge("file " + path + " of " + std::to_string(size) + " bytes is over the limit of " +
                            std::to_string(max_bytes) + " bytes");
    }
    return read_open_file(fd.get(), static_cast<std::size_t>(size), path);
}

}  // namespace vardelo
