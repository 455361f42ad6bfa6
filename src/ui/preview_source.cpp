#include "ui/preview_source.h"

#include <QString>

#include "platform/bmp_reader.h"
#include "platform/jpeg_codec.h"
#include "ui/qt_strings.h"

namespace vardelo {

namespace {

// The text from the last dot of the file name on, dot included; "" when the
// name has no dot.
std::string extension_of(const std::string& path) {
    const std::size_t name_start = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return {};
    if (name_start != std::string::npos && dot < name_start) return {};
    return path.substr(dot);
}

}  // namespace

std::optional<Bitmap> load_preview_source(const std::string& path, bool screen_has_palette) {
    const QString extension = name_to_qstring(extension_of(path)).toUpper();
    if (extension == QLatin1String(".JPG") || extension == QLatin1String(".JPEG")) {
        return decode_jpeg_to_bitmap(path, JpegDecodeOptions{JpegDecodeMode::Fast, screen_has_palette});
    }
    if (extension == QLatin1String(".BMP")) return load_bmp(path);
    return std::nullopt;
}

}  // namespace vardelo
