/*
 * Maps EXIF orientation numbers to an enum and builds the upright bitmap by pulling each upright
 * pixel from its place in the stored one. The upright image takes swapped sides for orientations 5
 * to 8.
 */
#include "image/orientation.h"

#include <cstring>

namespace vardelo {

Orientation orientation_from_tag(unsigned value) {
    // Tag values such as 0 or 9 fall back to upright rather than failing.
    if (value < 1 || value > 8) return Orientation::Upright;
    return static_cast<Orientation>(value);
}

bool swaps_sides(Orientation orientation) {
    // Relies on the enum order: the values 5 to 8, from Transposed on, are exactly the ones that
    // exchange the sides.
    return static_cast<int>(orientation) >= static_cast<int>(Orientation::Transposed);
}

namespace {

struct StoredPoint {
    int x;
    int y;
};

// Where the pixel seen at (x, y) of the upright image lies in the stored one,
// whose size is width x height.
StoredPoint stored_point(Orientation orientation, int x, int y, int width, int height) {
    switch (orientation) {
        case Orientation::Upright: return {x, y};
        case Orientation::Mirrored: return {width - 1 - x, y};
        case Orientation::HalfTurn: return {width - 1 - x, height - 1 - y};
        case Orientation::Flipped: return {x, height - 1 - y};
        case Orientation::Transposed: return {y, x};
        // With a stored image of 4 × 3, the upright one is 3 × 4, and its (0, 0) comes from stored
        // (0, 2), the stored bottom-left corner.
        case Orientation::QuarterClockwise: return {y, height - 1 - x};
        case Orientation::Transversed: return {width - 1 - y, height - 1 - x};
        case Orientation::QuarterAnticlockwise: return {width - 1 - y, x};
    }
    // Reached only by a value outside the enum, which then reads as upright.
    return {x, y};
}

}  // namespace

Bitmap upright_image(Bitmap stored, Orientation orientation) {
    // Upright and empty images come back unchanged, with no copy of their pixels.
    if (orientation == Orientation::Upright || stored.empty()) return stored;
    const bool swapped = swaps_sides(orientation);
    Bitmap upright = Bitmap::blank(swapped ? stored.height : stored.width, swapped ? stored.width : stored.height,
                                   stored.format);
    upright.palette = stored.palette;
    const std::size_t pixel_bytes = stored.bytes_per_pixel();
    for (int y = 0; y < upright.height; ++y) {
        std::uint8_t* out = upright.row(y).data();
        for (int x = 0; x < upright.width; ++x, out += pixel_bytes) {
            const StoredPoint from = stored_point(orientation, x, y, stored.width, stored.height);
            // Copies one whole pixel of bytes_per_pixel bytes, so every format, palette indices
            // included, moves the same way.
            std::memcpy(out, stored.row(from.y).data() + static_cast<std::size_t>(from.x) * pixel_bytes, pixel_bytes);
        }
    }
    return upright;
}

}  // namespace vardelo
