#pragma once

#include <cstdint>
#include <vector>

#include <cstdio>

#include <jpeglib.h>

namespace vardelo::testing {

// An APP segment to write after the frame's own markers.
struct AppSegment {
    int marker = JPEG_APP0;
    std::vector<std::uint8_t> body;
};

// A JPEG file built with libjpeg from raw samples.
struct FixtureJpeg {
    int width = 0;
    int height = 0;
    int components = 3;
    J_COLOR_SPACE colour_space = JCS_RGB;
    std::vector<std::uint8_t> samples;  // width x height x components, top row first
    int quality = 100;
    bool progressive = false;
    bool full_resolution_chroma = false;
    bool adobe_marker = true;  // only meaningful for CMYK
    // RGB samples stored as RGB rather than YCbCr, so flat colours come back
    // exactly at quality 100.
    bool stored_as_rgb = false;
    std::vector<AppSegment> segments;
};

std::vector<std::uint8_t> make_jpeg(const FixtureJpeg& fixture);

// A width x height fixture of one colour of `components` samples.
FixtureJpeg flat_jpeg(int width, int height, J_COLOR_SPACE colour_space, const std::vector<std::uint8_t>& colour);

}  // namespace vardelo::testing
