#include "ui/preview_source.h"

#include <QString>

#include "platform/bmp_reader.h"
#include "platform/jpeg_codec.h"
#include "platform/paths.h"
#include "ui/qt_strings.h"

namespace vardelo {

std::optional<Bitmap> load_preview_source(const std::string& path, bool screen_has_palette) {
    const QString extension = name_to_qstring(extension_of(last_component(path))).toUpper();
    if (extension == QLatin1String(".JPG") || extension == QLatin1String(".JPEG")) {
        return decode_jpeg_to_bitmap(path, JpegDecodeOptions{JpegDecodeMode::Fast, screen_has_palette});
    }
    if (extension == QLatin1String(".BMP")) return load_bmp(path);
    return std::nullopt;
}

}  // namespace vardelo
