/*
 * Without a profile, CMYK inks are rendered to RGB here; colour conversion always comes before the
 * turn upright.
 */
#include "image/seen_image.h"

#include <utility>

namespace vardelo {

Bitmap as_seen(Bitmap decoded, const std::optional<SrgbConversion>& colour, Orientation orientation) {
    if (colour) {
        decoded = colour->to_srgb(decoded);
    } else if (decoded.format == Bitmap::Format::Cmyk32) {
        decoded = to_rgb24(decoded);
    }
    return upright_image(std::move(decoded), orientation);
}

}  // namespace vardelo
