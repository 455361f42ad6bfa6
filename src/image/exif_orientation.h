#pragma once

#include <cstdint>
#include <span>

#include "image/orientation.h"

namespace vardelo {

// The Orientation tag (0x0112) of the first image directory of an EXIF block:
// the body of an APP1 segment, starting with "Exif\0\0", then a TIFF header in
// either byte order. Only a SHORT of count 1 with a value from 1 to 8 counts;
// a segment that is missing any part, points outside itself or holds another
// value gives Upright. Nothing outside the span is ever read.
Orientation exif_orientation(std::span<const std::uint8_t> app1_body);

// True when an APP1 body is an EXIF block (other APP1 uses, such as XMP,
// share the marker).
bool is_exif_block(std::span<const std::uint8_t> app1_body);

}  // namespace vardelo
