#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vardelo {

// Entry attributes as a directory search reports them. On this system an entry
// is hidden when its name starts with ".", a folder when it is a directory
// (symbolic links followed) and read-only when the user may not write it;
// system, volume label and archive are never set.
namespace attribute {
inline constexpr std::uint32_t kReadOnly = 0x01;
inline constexpr std::uint32_t kHidden = 0x02;
inline constexpr std::uint32_t kSystem = 0x04;
inline constexpr std::uint32_t kVolumeLabel = 0x08;
inline constexpr std::uint32_t kFolder = 0x10;
inline constexpr std::uint32_t kArchive = 0x20;
}  // namespace attribute

// A search lists every file, passing over folders and volume labels.
inline constexpr std::uint32_t kFilesOnlyMask = 0xA7;
// A search that passes over nothing.
inline constexpr std::uint32_t kEverythingMask = 0x3F;

// True when a search with the mask passes over an entry with these attributes:
// only hidden, system, volume label and folder can exclude an entry, and only
// when the mask lacks them.
bool passed_over(std::uint32_t entry_attributes, std::uint32_t mask);

// The names of the entries directly inside a folder that a search with the mask
// takes, in the order the directory returns them (no sorting). "." and ".." are
// folders like any other. A folder that cannot be read gives no names.
std::vector<std::string> search_folder(const std::string& folder, std::uint32_t mask);

}  // namespace vardelo
