#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vardelo {

// The name of a source's reduced copy: the caption without its extension, "_",
// the requested side and the caption's extension, letter case kept:
// photo.JPG at 800 gives photo_800.JPG.
std::string output_name(const std::string& caption, std::int32_t requested_side);

// The same name with its extension replaced by ".jpg" (bitmap sources).
std::string with_jpg_extension(const std::string& name);

// The name under which a source's copy is written in this run. The wanted name
// serves unless the run already wrote it for a different source; then the
// first of "name (2).ext", "name (3).ext", ... that is free or already this
// source's serves, so no row ends Done for a file that another row replaced.
std::string unclaimed_output_name(const std::string& wanted, const std::string& source_path,
                                  const std::map<std::string, std::string>& written_outputs);

}  // namespace vardelo
