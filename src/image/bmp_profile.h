#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vardelo {

// The ICC profile embedded in a bitmap file with a V5 header whose colour
// space is PROFILE_EMBEDDED, copied out of the file. Empty for every other
// file, for a profile that lies outside the file, and for a linked profile:
// that one names a file of its own, which is never opened.
std::vector<std::uint8_t> embedded_bmp_profile(std::span<const std::uint8_t> file);

}  // namespace vardelo
