#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vardelo {

// An open file descriptor, closed when it goes out of scope.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    int release();
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A stdio stream, closed when it goes out of scope.
struct FileCloser {
    void operator()(std::FILE* file) const;
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file for reading. Anything else that carries the name (a
// folder, a FIFO, a device, a socket) is refused without blocking, so a FIFO
// named photo.jpg never hangs the batch. Throws FileError.
UniqueFd open_regular_file(const std::string& path);

// The same, as a buffered stream for libraries that read through stdio.
UniqueFile open_regular_stream(const std::string& path);

// The size in bytes of an open file.
std::uint64_t open_file_size(int fd);

// Reads up to count bytes from the current position of an open file; fewer
// when the file is shorter or shrinks while it is read. Throws FileError.
std::vector<std::uint8_t> read_open_file(int fd, std::size_t count, const std::string& path);

// Reads the first bytes of a regular file, up to count of them. Throws
// FileError.
std::vector<std::uint8_t> read_regular_file_start(const std::string& path, std::size_t count);

// Reads a whole regular file. A file larger than max_bytes is refused with
// FileTooLarge before anything is read. Throws FileError.
std::vector<std::uint8_t> read_regular_file(const std::string& path, std::uint64_t max_bytes);

}  // namespace vardelo
