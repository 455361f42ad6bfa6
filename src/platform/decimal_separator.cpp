/*
 * Loads a separate locale object from the environment's numeric settings, reads its radix
 * character, frees the object, and falls back to "." on failure.
 */
#include "platform/decimal_separator.h"

#include <langinfo.h>
#include <locale.h>

namespace vardelo {

std::string user_decimal_separator() {
    const locale_t user = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return ".";
    const char* radix = ::nl_langinfo_l(RADIXCHAR, user);
    // An empty radix also gives ".".
    std::string separator = (radix && *radix) ? radix : ".";
    ::freelocale(user);
    return separator;
}

}  // namespace vardelo
