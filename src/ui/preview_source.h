#pragma once

#include <optional>
#include <string>

#include "image/bitmap.h"

namespace vardelo {

// The source image of a row for the preview, decoded by the extension of its
// path compared in upper case: ".JPG" and ".JPEG" with the fast JPEG settings,
// ".BMP" by the bitmap reader, as a viewer shows it: upright and in sRGB. Any
// other extension gives nothing. Throws what the decoders throw.
std::optional<Bitmap> load_preview_source(const std::string& path, bool screen_has_palette);

}  // namespace vardelo
