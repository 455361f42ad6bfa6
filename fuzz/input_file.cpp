/*
 * Backs every fuzz input with one anonymous memfd reached through a /proc/self/fd path, so
 * decoders that take a path can read it; hold rewrites the same descriptor each time, so the
 * returned path never changes.
 */
#include "input_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace vardelo::fuzzing {

InputFile::InputFile() : fd_(::memfd_create("vardelo-fuzz-input", MFD_CLOEXEC)) {
    if (!fd_) throw std::runtime_error(std::string("memfd_create: ") + std::strerror(errno));
    path_ = "/proc/self/fd/" + std::to_string(fd_.get());
}

const std::string& InputFile::hold(const std::uint8_t* data, std::size_t size) {
    // Truncating first keeps the tail of a longer earlier input out of a shorter one.
    if (::ftruncate(fd_.get(), 0) != 0) throw std::runtime_error("ftruncate failed");
    std::size_t written = 0;
    while (written < size) {
        // pwrite may write less than asked, so it loops on from the offset reached; a zero or
        // failed write throws.
        const ssize_t done = ::pwrite(fd_.get(), data + written, size - written, static_cast<off_t>(written));
        if (done <= 0) throw std::runtime_error("pwrite failed");
        written += static_cast<std::size_t>(done);
    }
    return path_;
}

}  // namespace vardelo::fuzzing
