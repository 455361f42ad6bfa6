#pragma once

#include <cstdint>

namespace vardelo {

// The largest image, in pixels, that is decoded at all. A gigapixel panorama is
// the largest picture a desktop reducer should expect to meet; past it the
// codec's own buffers (about three bytes a pixel for a progressive file) and the
// unreduced copy kept by the Original size would outgrow the memory of a
// typical desktop. The limit is checked from header numbers before any pixel
// buffer exists, so a forged header cannot make us allocate.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 30;

// Throws ImageTooLarge when width x height is above kMaxImagePixels. Both
// factors are at most 32 bits, so the product cannot overflow 64 bits.
void check_pixel_budget(std::uint64_t width, std::uint64_t height);

}  // namespace vardelo
