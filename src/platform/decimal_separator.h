#pragma once

#include <string>

namespace vardelo {

// The decimal separator of the user's numeric locale (LC_NUMERIC from the
// environment), read without touching the process's global locale. "." when the
// locale gives none or cannot be loaded.
std::string user_decimal_separator();

}  // namespace vardelo
