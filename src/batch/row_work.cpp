#include "batch/row_work.h"

#include "batch/codec_settings.h"
#include "batch/source_decoding.h"
#include "batch/source_kind.h"
#include "image/jpeg_codec.h"

namespace vardelo {

std::optional<TargetSize> row_target(const FileRow& row) {
    const auto width = parse_decimal_int32(row.cell(Cell::TargetWidth));
    const auto height = parse_decimal_int32(row.cell(Cell::TargetHeight));
    if (!width || !height) return std::nullopt;
    return TargetSize{*width, *height};
}

RowWorkOrder row_work_order(const BatchHost& host, const FileRow& row) {
    return RowWorkOrder{row.cell(Cell::Path), source_kind(row.caption) == SourceKind::Jpeg, row_target(row),
                        host.screen_has_palette(), jpeg_quality(host.options().quality_checked)};
}

RowWorkResult perform_row_work(const RowWorkOrder& order) noexcept {
    RowWorkResult result;
    try {
        // The target is needed while the rows stream through the reduction;
        // without it the image is decoded unreduced, and the row fails only
        // after showing it, as it would once decoded.
        result.image = order.jpeg ? decode_reduced_jpeg(order.source, order.target, order.screen_has_palette)
                                  : decode_reduced_bmp(order.source, order.target);
    } catch (...) {
        result.decode_failure = std::current_exception();
        return result;
    }
    if (!order.target) return result;
    result.quality = order.quality;
    try {
        result.encoded = encode_jpeg(result.image, order.quality);
    } catch (...) {
        result.encode_failure = std::current_exception();
    }
    return result;
}

}  // namespace vardelo
