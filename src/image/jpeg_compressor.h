#pragma once

#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "image/jpeg_error_guard.h"
#include "image/jpeg_memory_destination.h"

namespace vardelo {

// A libjpeg compressor that writes into memory, with our error boundary
// installed. It is destroyed with its holder on every path, exceptions included.
// Every call into the library that can fail goes through one of the steps
// below, each behind the error boundary.
class JpegCompressor {
public:
    JpegCompressor();
    JpegCompressor(const JpegCompressor&) = delete;
    JpegCompressor& operator=(const JpegCompressor&) = delete;

    jpeg_compress_struct& info() { return library_.info; }
    JpegMemoryDestination& destination() { return destination_; }

    void set_defaults();
    void set_quality(int quality, bool force_baseline);
    void simple_progression();
    // Stores the image in another colour space than the defaults chose.
    void set_colour_space(J_COLOR_SPACE colour_space);
    void start(bool write_all_tables);
    // Writes a marker after the frame's own, between start and the first row.
    void write_marker(int marker_code, const std::uint8_t* body, unsigned int length);
    void write_scanline(JSAMPROW row);
    void finish();

private:
    void run(JpegStep step, JpegStepData& data);
    JpegStepData step_data();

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
