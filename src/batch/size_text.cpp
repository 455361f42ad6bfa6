#include "batch/size_text.h"

#include <array>

#include "platform/decimal_separator.h"

namespace vardelo {

namespace {

struct Unit {
    std::uint64_t bytes;
    const char* name;
};

// Largest first; a count equal to a unit's size already belongs to it.
constexpr std::array<Unit, 4> kUnits{{
    {std::uint64_t{1} << 40, "TB"},
    {std::uint64_t{1} << 30, "GB"},
    {std::uint64_t{1} << 20, "MB"},
    {std::uint64_t{1} << 10, "kB"},
}};

std::string magnitude_text(std::uint64_t bytes, const std::string& separator) {
    for (const Unit& unit : kUnits) {
        if (bytes < unit.bytes) continue;
        const std::uint64_t whole = bytes / unit.bytes;
        // The remainder is below 2^40, so ten times it cannot overflow.
        const std::uint64_t tenth = 10 * (bytes - whole * unit.bytes) / unit.bytes;
        return std::to_string(whole) + separator + std::to_string(tenth) + " " + unit.name;
    }
    return std::to_string(bytes) + " B";
}

}  // namespace

std::string size_text(std::int64_t bytes, const std::string& decimal_separator) {
    if (bytes < 0) {
        // Negating in unsigned arithmetic keeps INT64_MIN whole.
        const std::uint64_t magnitude = 0 - static_cast<std::uint64_t>(bytes);
        return "-" + magnitude_text(magnitude, decimal_separator);
    }
    return magnitude_text(static_cast<std::uint64_t>(bytes), decimal_separator);
}

std::string size_text(std::int64_t bytes) {
    return size_text(bytes, user_decimal_separator());
}

}  // namespace vardelo
