#pragma once

#include "image/bitmap.h"

namespace vardelo {

// How a camera stored a picture relative to the way it is meant to be seen,
// as the EXIF Orientation tag numbers it: 1 upright, 2 mirrored, 3 turned
// half way, 4 flipped, 5 transposed, 6 turned a quarter clockwise to view,
// 7 transversed, 8 turned a quarter anticlockwise to view.
enum class Orientation { Upright = 1, Mirrored, HalfTurn, Flipped, Transposed, QuarterClockwise, Transversed, QuarterAnticlockwise };

// The tag's number as an orientation; anything outside 1 to 8 is upright.
Orientation orientation_from_tag(unsigned value);

// True when the picture is seen with its width and height exchanged.
bool swaps_sides(Orientation orientation);

// The stored image turned and flipped so that it is seen the right way up.
// The pixels keep their format and palette.
Bitmap upright_image(Bitmap stored, Orientation orientation);

}  // namespace vardelo
