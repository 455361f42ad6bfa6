#pragma once

#include <optional>

#include "image/bitmap.h"
#include "image/orientation.h"
#include "image/srgb_conversion.h"

namespace vardelo {

// A decoded image as a viewer shows it: its colours converted to sRGB through
// its profile's conversion, when it has one, then turned upright. The result
// is Rgb24, or Indexed8 for a palette image (its palette converted).
Bitmap as_seen(Bitmap decoded, const std::optional<SrgbConversion>& colour, Orientation orientation);

}  // namespace vardelo
