#pragma once

#include <cstdint>
#include <string>

namespace vardelo {

// A folder number written with at least three digits: 7 gives "007", 1000
// gives "1000".
std::string folder_number_text(std::int64_t number);

// The smallest n >= 0 for which nothing named base/prefix + folder number n
// exists yet.
std::int64_t first_free_folder_number(const std::string& base, const std::string& prefix);

}  // namespace vardelo
