#pragma once

#include <cstdint>
#include <string>

namespace vardelo {

// True when the path names a folder (symbolic links followed).
bool folder_exists(const std::string& path);

// True when anything at all carries the name: a folder, a file, a FIFO, even a
// dangling symbolic link.
bool entry_exists(const std::string& path);

// Creates one folder level. Returns false when it could not be made (it exists
// already, the parent is missing, no rights); callers that only need the folder
// to be there afterwards may ignore the result.
bool create_folder(const std::string& path);

// The size in bytes of the file at the path (symbolic links followed), or 0 when
// nothing is found there. Sizes of 2 GiB and more are kept whole.
std::int64_t file_size_or_zero(const std::string& path);

}  // namespace vardelo
