#pragma once

#include <cstdio>

#include <jpeglib.h>

#include "image/jpeg_error_guard.h"
#include "image/jpeg_memory_destination.h"

namespace vardelo {

// A libjpeg compressor that writes into memory, with our error boundary
// installed. It is destroyed with its holder on every path, exceptions included.
class JpegCompressor {
public:
    JpegCompressor();
    JpegCompressor(const JpegCompressor&) = delete;
    JpegCompressor& operator=(const JpegCompressor&) = delete;

    jpeg_compress_struct& info() { return library_.info; }
    JpegMemoryDestination& destination() { return destination_; }

    // Runs a call into the library behind the error boundary (see
    // call_jpeg_library for what the call may do).
    template <typename LibraryCall>
    void call(LibraryCall&& library_call) {
        call_jpeg_library(errors_, library_call);
    }

private:
    struct DestroyedOnExit {
        jpeg_compress_struct info{};
        DestroyedOnExit() = default;
        DestroyedOnExit(const DestroyedOnExit&) = delete;
        DestroyedOnExit& operator=(const DestroyedOnExit&) = delete;
        ~DestroyedOnExit();
    };

    // Declared before the library object, which points at both.
    JpegErrorState errors_;
    JpegMemoryDestination destination_;
    DestroyedOnExit library_;
};

}  // namespace vardelo
