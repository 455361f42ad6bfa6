#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vardelo {

// Writes the bytes to a temporary file in the target's folder, flushes it to
// the disk and renames it over the target, replacing any file of that name. A
// failure at any step (a missing or read-only folder, a full disk) throws
// FileError and leaves neither a short file under the target's name nor the
// temporary file behind. The file gets the usual permissions of a new file.
void write_file_atomically(const std::string& target, std::span<const std::uint8_t> bytes);

}  // namespace vardelo
