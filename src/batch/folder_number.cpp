#include "batch/folder_number.h"

#include <cstdio>

#include "platform/file_system.h"
#include "platform/paths.h"

namespace vardelo {

std::string folder_number_text(std::int64_t number) {
    char text[32];
    std::snprintf(text, sizeof text, "%03lld", static_cast<long long>(number));
    return text;
}

std::int64_t first_free_folder_number(const std::string& base, const std::string& prefix) {
    // Any entry of the name takes the number, not only a folder: a plain file
    // named like the folder would make its creation fail and every conversion
    // of the run end in error.
    std::int64_t number = 0;
    while (entry_exists(join_path(base, prefix + folder_number_text(number)))) ++number;
    return number;
}

}  // namespace vardelo
