#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "batch/batch_options.h"

namespace vardelo {

// The custom size text read as a signed decimal 32-bit integer: blanks before
// it are allowed, nothing may follow it.
std::optional<std::int32_t> parse_decimal_int32(const std::string& text);

// The longest side in pixels that the size options ask for an image of
// width x height. A custom text that is no positive integer asks for 1024;
// with no size option selected the design default, Medium (800), applies.
std::int32_t requested_side(const BatchOptions& options, std::int32_t width, std::int32_t height);

struct TargetSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const TargetSize&, const TargetSize&) = default;
};

// The size an image of width x height is reduced to so that its longer side is
// at most side: never larger than the image on either axis, quotients truncated.
// A side that would come out 0 from an image side of at least one pixel is 1,
// so every non-empty image has a non-empty target; 0 x 0 stays 0 x 0.
TargetSize target_size(bool original, std::int32_t side, std::int32_t width, std::int32_t height);

}  // namespace vardelo
