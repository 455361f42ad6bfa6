#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include <jpeglib.h>

#include "image/jpeg_decompressor.h"
#include "image/orientation.h"

namespace vardelo {

// The APP segments that say how a picture is to be seen: APP1 for the EXIF
// orientation, and, when with_profile is set, APP2 for an ICC profile. To be
// asked for before the header is read; the library keeps them in its own pool.
void keep_appearance_markers(JpegDecompressor& decompressor, bool with_profile);

// The bodies of the kept segments of one marker code, in file order. They
// live as long as the decompressor.
std::vector<std::span<const std::uint8_t>> kept_marker_bodies(const jpeg_decompress_struct& info, int marker_code);

// The orientation from the first EXIF block among the kept APP1 segments.
Orientation kept_exif_orientation(const jpeg_decompress_struct& info);

}  // namespace vardelo
