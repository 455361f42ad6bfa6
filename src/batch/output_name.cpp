/*
 * Builds the file name for a source's reduced copy and keeps names unique within a run: a name
 * already written for a different source gets a numbered copy suffix instead.
 */
#include "batch/output_name.h"

#include "platform/paths.h"

namespace vardelo {

std::string output_name(const std::string& caption, std::int32_t requested_side) {
    return stem_of(caption) + "_" + std::to_string(requested_side) + extension_of(caption);
}

std::string with_jpg_extension(const std::string& name) {
    return stem_of(name) + ".jpg";
}

std::string unclaimed_output_name(const std::string& wanted, const std::string& source_path,
                                  const std::map<std::string, std::string>& written_outputs) {
    const auto usable = [&](const std::string& name) {
        const auto found = written_outputs.find(name);
        return found == written_outputs.end() || found->second == source_path;
    };
    if (usable(wanted)) return wanted;
    // photo_800.JPG taken by another source tries photo_800 (2).JPG, then (3), until one is free
    // or already this source's.
    for (int copy = 2;; ++copy) {
        const std::string candidate = stem_of(wanted) + " (" + std::to_string(copy) + ")" + extension_of(wanted);
        if (usable(candidate)) return candidate;
    }
}

}  // namespace vardelo
