#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vardelo {

// Puts together an ICC profile that a JPEG file carries in APP2 segments.
// Each body starts with "ICC_PROFILE\0", a sequence number from 1 and the
// number of chunks, then its share of the profile. Bodies of other APP2 uses
// are passed over. The chunks are joined in the order of their numbers. When
// no chunk is there, or any is missing, repeated, numbered past the count or
// disagrees with the others on the count, the result is empty: the image is
// then taken as sRGB, like one with no profile.
std::vector<std::uint8_t> assemble_icc_profile(const std::vector<std::span<const std::uint8_t>>& app2_bodies);

}  // namespace vardelo
