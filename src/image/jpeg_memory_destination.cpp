#include "image/jpeg_memory_destination.h"

#include "image/jpeg_error_guard.h"

namespace vardelo {

namespace {

// Large enough for a reduced photograph at the usual sizes in one or two steps.
constexpr std::size_t kFirstChunkBytes = 256 * 1024;

// Runs where no exception may escape: the caller is a callback inside the
// library, which C++ exceptions must not cross.
bool try_enlarge(std::vector<std::uint8_t>& bytes) noexcept {
    try {
        bytes.resize(bytes.empty() ? kFirstChunkBytes : 2 * bytes.size());
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

JpegMemoryDestination::JpegMemoryDestination() {
    link_.owner = this;
    link_.manager.init_destination = start;
    link_.manager.empty_output_buffer = buffer_full;
    link_.manager.term_destination = finish;
}

JpegMemoryDestination& JpegMemoryDestination::of(j_compress_ptr library) {
    return *reinterpret_cast<Link*>(library->dest)->owner;
}

void JpegMemoryDestination::start(j_compress_ptr library) {
    JpegMemoryDestination& destination = of(library);
    destination.bytes_.clear();
    destination.make_room(library, 0);
}

boolean JpegMemoryDestination::buffer_full(j_compress_ptr library) {
    // The library asks only when every byte of the buffer is used.
    JpegMemoryDestination& destination = of(library);
    destination.make_room(library, destination.bytes_.size());
    return TRUE;
}

void JpegMemoryDestination::finish(j_compress_ptr library) {
    JpegMemoryDestination& destination = of(library);
    destination.bytes_.resize(destination.bytes_.size() - destination.link_.manager.free_in_buffer);
}

void JpegMemoryDestination::make_room(j_compress_ptr library, std::size_t used) {
    if (!try_enlarge(bytes_)) {
        fail_jpeg_call(reinterpret_cast<j_common_ptr>(library), "no memory for the encoded stream", true);
    }
    link_.manager.next_output_byte = bytes_.data() + used;
    link_.manager.free_in_buffer = bytes_.size() - used;
}

}  // namespace vardelo
