/*
 * Turns the batch size options into a pixel target. parse_decimal_int32 reads the custom size
 * text, requested_side picks the longest side from the selected option, and target_size scales the
 * image so that its longer side meets that side, keeping its proportions.
 */
#include "batch/target_size.h"

#include <algorithm>
#include <limits>

namespace vardelo {

std::optional<std::int32_t> parse_decimal_int32(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return std::nullopt;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    // A lone sign with no digits is refused, and so is any trailing blank, because it fails the
    // digit test below.
    if (i == text.size()) return std::nullopt;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        magnitude = magnitude * 10 + (text[i] - '0');
        // Letting the magnitude reach exactly 2^31 keeps -2147483648 readable; the positive
        // 2147483648 is refused after the loop.
        if (magnitude > std::int64_t{1} << 31) return std::nullopt;  // stops long texts early
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t requested_side(const BatchOptions& options, std::int32_t width, std::int32_t height) {
    switch (options.size) {
        case SizeOption::Small: return 640;
        case SizeOption::Medium: return 800;
        case SizeOption::Large: return 1024;
        case SizeOption::VeryLarge: return 1600;
        case SizeOption::Original: return std::max(width, height);
        case SizeOption::Custom: {
            const auto custom = parse_decimal_int32(options.custom_size_text);
            return custom && *custom > 0 ? *custom : 1024;
        }
        case SizeOption::None: break;
    }
    return 800;
}

TargetSize target_size(bool original, std::int32_t side, std::int32_t width, std::int32_t height) {
    if (original) return {width, height};
    // Products of a 32-bit side and a 32-bit image side need up to 62 bits.
    const std::int64_t s = side;
    TargetSize target;
    // Example: 4000 x 3000 with side 800 gives 800 x 600, since 800 * 3000 / 4000 = 600.
    if (width > height) {
        target.width = side;
        target.height = static_cast<std::int32_t>(s * height / width);
    } else {
        target.height = side;
        target.width = height == 0 ? 0 : static_cast<std::int32_t>(s * width / height);
    }
    target.height = std::min(target.height, height);
    target.width = std::min(target.width, width);
    // Truncation can reach 0 on a thin image: 1000 x 5 with side 100 gives height 100 * 5 / 1000 =
    // 0, which is raised to 1 below.
    if (target.width == 0 && width >= 1) target.width = 1;
    if (target.height == 0 && height >= 1) target.height = 1;
    return target;
}

}  // namespace vardelo
