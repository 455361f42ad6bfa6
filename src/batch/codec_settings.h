#pragma once

#include <array>

namespace vardelo {

// The JPEG quality that the quality options select: lowest 50, medium 70,
// best 90. The options are looked at in that order and each checked one sets
// its value; with none checked the encoder keeps its default, 90.
int jpeg_quality(const std::array<bool, 3>& quality_checked);

}  // namespace vardelo
