#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "batch/file_row.h"
#include "batch/host.h"
#include "batch/target_size.h"
#include "image/bitmap.h"

namespace vardelo {

// Everything the expensive part of a row's conversion needs, copied from the
// row and the window on the window's thread, so that a worker never reads the
// host.
struct RowWorkOrder {
    std::string source;
    bool jpeg = true;
    std::optional<TargetSize> target;
    bool screen_has_palette = false;
    int quality = 90;
};

// What a row's work made, failures included; the row's commit turns it into
// the row's visible effects in the order a conversion has them.
struct RowWorkResult {
    // Set when the source could not be decoded; nothing else is then set.
    std::exception_ptr decode_failure;
    // The decoded image, reduced to the target (at full size without one).
    Bitmap image;
    // The image encoded at this quality, or why that failed. Without a target
    // nothing is encoded: the row fails once its image has been shown.
    int quality = 0;
    std::vector<std::uint8_t> encoded;
    std::exception_ptr encode_failure;
};

// The target size in the row's cells, or nothing when a cell is no number.
std::optional<TargetSize> row_target(const FileRow& row);

// Reads the row and the options as they stand; on the window's thread only.
RowWorkOrder row_work_order(const BatchHost& host, const FileRow& row);

// Reads, decodes, reduces and encodes into memory; safe on any thread. Every
// failure is kept in the result, none escapes.
RowWorkResult perform_row_work(const RowWorkOrder& order) noexcept;

}  // namespace vardelo
