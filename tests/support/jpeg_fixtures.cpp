/*
 * Builds a JPEG from raw samples by driving libjpeg through JpegCompressor. Size, component count
 * and input colour space go in before set_defaults. Options that change the defaults follow, then
 * start, then the APP segments, then one scanline per row, and finish gives back the bytes.
 * flat_jpeg only fills in a recipe of one repeated colour.
 */
#include "support/jpeg_fixtures.h"

#include "image/jpeg_compressor.h"

namespace vardelo::testing {

std::vector<std::uint8_t> make_jpeg(const FixtureJpeg& fixture) {
    JpegCompressor compressor;
    jpeg_compress_struct& info = compressor.info();
    info.image_width = static_cast<JDIMENSION>(fixture.width);
    info.image_height = static_cast<JDIMENSION>(fixture.height);
    info.input_components = fixture.components;
    info.in_color_space = fixture.colour_space;
    compressor.set_defaults();
    if (fixture.stored_as_rgb) compressor.set_colour_space(JCS_RGB);
    compressor.set_quality(fixture.quality, true);
    if (fixture.progressive) compressor.simple_progression();
    // Sampling 1 x 1 on every component keeps chroma at full resolution.
    if (fixture.full_resolution_chroma) {
        for (int c = 0; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    }
    if (fixture.colour_space == JCS_CMYK) info.write_Adobe_marker = fixture.adobe_marker ? TRUE : FALSE;
    compressor.start(true);
    // Segments are written after start and before the first scanline, in the order given.
    for (const AppSegment& segment : fixture.segments) {
        compressor.write_marker(segment.marker, segment.body.data(), static_cast<unsigned>(segment.body.size()));
    }
    // samples must hold height rows of width x components bytes each, top row first.
    const std::size_t stride = static_cast<std::size_t>(fixture.width * fixture.components);
    for (int y = 0; y < fixture.height; ++y) {
        JSAMPROW row = const_cast<JSAMPLE*>(fixture.samples.data() + static_cast<std::size_t>(y) * stride);
        compressor.write_scanline(row);
    }
    compressor.finish();
    return compressor.destination().take();
}

// Leaves every other field at its default, for example quality 100. A 2 x 2 image of {255, 0, 0}
// has 3 components and 12 samples.
FixtureJpeg flat_jpeg(int width, int height, J_COLOR_SPACE colour_space, const std::vector<std::uint8_t>& colour) {
    FixtureJpeg fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.components = static_cast<int>(colour.size());
    fixture.colour_space = colour_space;
    for (int i = 0; i < width * height; ++i) fixture.samples.insert(fixture.samples.end(), colour.begin(), colour.end());
    return fixture;
}

}  // namespace vardelo::testing
