#pragma once

#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "image/jpeg_error_guard.h"
#include "image/pixel_limit.h"

namespace vardelo {

// The most memory the library may take for its own full-image buffers: the
// coefficients of a progressive or multi-scan file, and the colour-converted
// copy that two-pass quantisation keeps. A progressive 4:2:0 file at the pixel
// limit needs 1.5 two-byte coefficients a pixel, 3 GiB; the rest leaves room for
// the strip buffers. Layouts that need more near the limit (4:4:4 or
// four-component progressive files) are refused by the library instead of
// pushing the desktop into swap or the out-of-memory killer.
inline constexpr std::uint64_t kJpegLibraryMemoryLimit = kMaxImagePixels * 4;

// Encoders write about ten scans; the longest sensible progression scripts stay
// well below a hundred. Each scan makes the library pass over every block of the
// image, so a file of thousands of tiny scans would hold a conversion for
// minutes.
inline constexpr int kMaxJpegScans = 1000;

// A libjpeg decompressor that reads an open stream, with our error boundary,
// the memory bound and the scan limit installed. It is destroyed with its
// holder on every path, exceptions included. The stream must outlive it.
class JpegDecompressor {
public:
    explicit JpegDecompressor(std::FILE* source);
    JpegDecompressor(const JpegDecompressor&) = delete;
    JpegDecompressor& operator=(const JpegDecompressor&) = delete;

    jpeg_decompress_struct& info() { return library_.info; }

    // Runs a call into the library behind the error boundary (see
    // call_jpeg_library for what the call may do).
    template <typename LibraryCall>
    void call(LibraryCall&& library_call) {
        call_jpeg_library(errors_, library_call);
    }

private:
    struct DestroyedOnExit {
        jpeg_decompress_struct info{};
        DestroyedOnExit() = default;
        DestroyedOnExit(const DestroyedOnExit&) = delete;
        DestroyedOnExit& operator=(const DestroyedOnExit&) = delete;
        ~DestroyedOnExit();
    };

    // Declared before the library object, which points at both.
    JpegErrorState errors_;
    jpeg_progress_mgr progress_{};
    DestroyedOnExit library_;
};

}  // namespace vardelo
