#include "image/jpeg_codec.h"
#include "image/jpeg_decompressor.h"
#include "image/jpeg_markers.h"
#include "platform/regular_file.h"

namespace vardelo {

ImageSize JpegHeader::upright() const {
    if (swaps_sides(orientation)) return {stored.height, stored.width};
    return stored;
}

JpegHeader read_jpeg_header(const std::string& path) {
    const UniqueFile stream = open_regular_stream(path);
    // An empty file is listed as a 0 x 0 image; the conversion reports it.
    if (open_file_size(::fileno(stream.get())) == 0) return {};

    JpegDecompressor decompressor(stream.get(), DecodeLimits{});
    keep_appearance_markers(decompressor, false);
    // Stops at the first scan's header: the cost stays the same however large
    // the file is.
    decompressor.read_header();
    const jpeg_decompress_struct& info = decompressor.info();
    return {{static_cast<int>(info.image_width), static_cast<int>(info.image_height)}, kept_exif_orientation(info)};
}

ImageSize probe_jpeg(const std::string& path) {
    return read_jpeg_header(path).upright();
}

}  // namespace vardelo
