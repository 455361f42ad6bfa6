#pragma once

#include <cstdint>
#include <string>

namespace vardelo {

// A byte count written for people: "1023 B", "1,5 kB", "1023,9 MB", with one
// decimal digit truncated (never rounded), the given decimal separator, and
// "-" before a negative count.
std::string size_text(std::int64_t bytes, const std::string& decimal_separator);

// The same with the user's own decimal separator.
std::string size_text(std::int64_t bytes);

}  // namespace vardelo
