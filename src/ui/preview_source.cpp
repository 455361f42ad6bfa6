#include "ui/preview_source.h"

#include "batch/source_kind.h"
#include "image/bmp_reader.h"
#include "image/jpeg_codec.h"

namespace vardelo {

std::optional<Bitmap> load_preview_source(const std::string& path, bool screen_has_palette) {
    switch (source_kind(path)) {
        case SourceKind::Jpeg:
            return decode_jpeg_to_bitmap(path, JpegDecodeOptions{JpegDecodeMode::Fast, screen_has_palette});
        // The view expands a palette bitmap to a 24-bit copy; the budget counts it.
        case SourceKind::Bmp: return load_bmp(path, 3);
        case SourceKind::Other: break;
    }
    return std::nullopt;
}

}  // namespace vardelo
