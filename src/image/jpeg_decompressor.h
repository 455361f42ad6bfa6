#pragma once

#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "image/decode_budget.h"
#include "image/jpeg_error_guard.h"

namespace vardelo {

// Encoders write about ten scans; the longest sensible progression scripts stay
// well below a hundred. Past this many, a file is refused even when its scans
// are too small for the visit limit of DecodeLimits to notice them.
inline constexpr int kMaxJpegScans = 1000;

// A libjpeg decompressor that reads an open stream, with our error boundary,
// the memory bound and the scan limits installed. It is destroyed with its
// holder on every path, exceptions included. The stream must outlive it.
// Every call into the library that can fail goes through one of the steps
// below, each behind the error boundary.
class JpegDecompressor {
public:
    JpegDecompressor(std::FILE* source, const DecodeLimits& limits);
    JpegDecompressor(const JpegDecompressor&) = delete;
    JpegDecompressor& operator=(const JpegDecompressor&) = delete;

    jpeg_decompress_struct& info() { return library_.info; }

    // Keeps the data of markers of the given code, up to length_limit bytes
    // each, for reading after read_header.
    void save_markers(int marker_code, unsigned int length_limit);
    void read_header();
    void start();
    // Reads one scanline into row; false when the library delivered none.
    bool read_scanline(JSAMPROW row);

private:
    void run(JpegStep step, JpegStepData& data);
    JpegStepData step_data();

    struct DestroyedOnExit {
        jpeg_decompress_struct info{};
        DestroyedOnExit() = default;
        DestroyedOnExit(const DestroyedOnExit&) = delete;
        DestroyedOnExit& operator=(const DestroyedOnExit&) = delete;
        ~DestroyedOnExit();
    };

    // What the progress monitor counts. The manager comes first, so that the
    // library's pointer to it leads back to the whole watch.
    struct ScanWatch {
        jpeg_progress_mgr manager{};
        int last_scan = 0;
        std::uint64_t block_visits = 0;
        std::uint64_t max_block_visits = 0;
    };

    // Declared before the library object, which points at both.
    JpegErrorState errors_;
    ScanWatch scans_;
    DestroyedOnExit library_;
};

}  // namespace vardelo
