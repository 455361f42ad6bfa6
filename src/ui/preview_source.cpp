#include "ui/preview_source.h"

#include <utility>

#include "batch/source_kind.h"
#include "image/bmp_reader.h"
#include "image/jpeg_codec.h"
#include "image/seen_image.h"

namespace vardelo {

std::optional<Bitmap> load_preview_source(const std::string& path, bool screen_has_palette) {
    switch (source_kind(path)) {
        case SourceKind::Jpeg:
            return decode_jpeg_to_bitmap(path, JpegDecodeOptions{JpegDecodeMode::Fast, screen_has_palette});
        case SourceKind::Bmp: {
            // The view expands a palette bitmap to a 24-bit copy, and an
            // embedded profile's conversion makes one more; the budget counts
            // both.
            BmpImage image = load_bmp_image(path, 6);
            return as_seen(std::move(image.bitmap), SrgbConversion::from_profile(image.icc_profile, InkModel::Rgb),
                           Orientation::Upright);
        }
        case SourceKind::Other: break;
    }
    return std::nullopt;
}

}  // namespace vardelo
