#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace vardelo {

// A temporary file is named after its target with this infix and six random
// characters ("photo_800.jpg.tmp-a1B2c3"), so leftovers of a killed process
// can be recognised.
inline constexpr std::string_view kTemporaryInfix = ".tmp-";

struct AtomicWriteOptions {
    // The permissions of the new file; by default those of any new file the
    // user makes, as far as the umask allows.
    std::optional<mode_t> mode;
    // Also flushes the folder, so the rename itself survives a power loss.
    bool flush_folder = false;
};

// Writes the bytes to a temporary file in the target's folder, flushes it to
// the disk and renames it over the target, replacing any file of that name. A
// failure at any step up to the rename (a missing or read-only folder, a full
// disk) throws FileError and leaves neither a short file under the target's
// name nor the temporary file behind.
void write_file_atomically(const std::string& target, std::span<const std::uint8_t> bytes,
                           const AtomicWriteOptions& options = {});

}  // namespace vardelo
