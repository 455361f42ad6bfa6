/*
 * Encodes a bitmap as a baseline JPEG held in memory. The bitmap is checked first, then the
 * compressor gets the size and an RGB input, the library defaults, then the DCT method and
 * quality. Each row is widened to RGB into one buffer and written, and the finished stream is
 * moved out of the compressor's destination.
 */
#include <string>
#include <vector>

#include "image/image_errors.h"
#include "image/jpeg_codec.h"
#include "image/jpeg_compressor.h"

namespace vardelo {

namespace {

void check_encodable(const Bitmap& bitmap) {
    const std::string size = std::to_string(bitmap.width) + " x " + std::to_string(bitmap.height);
    // The library refuses an image without pixels; an empty output would look
    // like a written file.
    if (bitmap.empty()) throw MalformedImage("cannot encode an empty image of " + size);
    // Compares the bytes that the rows need, at stride() bytes each, with the bytes held, so
    // expanding any row cannot read past the pixels.
    if (bitmap.pixels.size() < bitmap.stride() * static_cast<std::size_t>(bitmap.height)) {
        throw MalformedImage("bitmap of " + size + " holds too few pixels");
    }
}

}  // namespace

std::vector<std::uint8_t> encode_jpeg(const Bitmap& bitmap, int quality) {
    check_encodable(bitmap);
    JpegCompressor compressor;
    jpeg_compress_struct& info = compressor.info();
    info.image_width = static_cast<JDIMENSION>(bitmap.width);
    info.image_height = static_cast<JDIMENSION>(bitmap.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space and resets dct_method, so the colour space goes
    // before it and the DCT method and quality come after.
    compressor.set_defaults();
    info.dct_method = JDCT_FLOAT;
    compressor.set_quality(quality, true);
    compressor.start(true);

    // One row of three bytes a pixel, reused for every row.
    std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(bitmap.width));
    JSAMPROW rgb_row = rgb.data();
    for (int y = 0; y < bitmap.height; ++y) {
        expand_row_to_rgb(bitmap, y, rgb);
        compressor.write_scanline(rgb_row);
    }
    compressor.finish();
    return compressor.destination().take();
}

}  // namespace vardelo
