#pragma once

#include <optional>
#include <string>

#include "batch/target_size.h"
#include "image/bitmap.h"

namespace vardelo {

// Decodes a source image at full size and reduces it on the way to the target
// size, clamped to the source's size; with no target it is kept at full size.
// The target is the upright size: the result is turned as the file's EXIF
// orientation says and its colours converted to sRGB through its embedded
// profile, both after the reduction, so their cost stays on the small image.
// A JPEG is streamed through the reduction row by row, so its full-size image
// is never held whole. Throws for a missing, unreadable, empty or oversized
// source.
Bitmap decode_reduced_jpeg(const std::string& path, std::optional<TargetSize> target,
                           bool screen_has_palette);
Bitmap decode_reduced_bmp(const std::string& path, std::optional<TargetSize> target);

}  // namespace vardelo
