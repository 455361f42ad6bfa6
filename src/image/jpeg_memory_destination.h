#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace vardelo {

// A libjpeg destination that collects the encoded stream in a vector.
// jpeg_mem_dest is not used: after a failure it leaves its buffer owned by no
// one (the last enlarged buffer leaks, and the pointer handed back may already
// be freed), while a vector is released on every path with its holder.
class JpegMemoryDestination {
public:
    JpegMemoryDestination();
    JpegMemoryDestination(const JpegMemoryDestination&) = delete;
    JpegMemoryDestination& operator=(const JpegMemoryDestination&) = delete;

    // What the library's dest field points at while encoding.
    jpeg_destination_mgr* manager() { return &link_.manager; }

    // The complete stream, valid after jpeg_finish_compress.
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    static JpegMemoryDestination& of(j_compress_ptr library);
    static void start(j_compress_ptr library);
    static boolean buffer_full(j_compress_ptr library);
    static void finish(j_compress_ptr library);
    void make_room(j_compress_ptr library, std::size_t used);

    // The library sees only the manager; its pointer leads back to the owner
    // through this standard-layout pair.
    struct Link {
        jpeg_destination_mgr manager{};
        JpegMemoryDestination* owner = nullptr;
    };

    Link link_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace vardelo
