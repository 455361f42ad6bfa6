#include <vector>

#include "image/decode_budget.h"
#include "image/icc_profile_chunks.h"
#include "image/image_errors.h"
#include "image/jpeg_codec.h"
#include "image/jpeg_cost.h"
#include "image/jpeg_decompressor.h"
#include "image/jpeg_markers.h"
#include "image/jpeg_row_to_rgb.h"
#include "image/pixel_limit.h"
#include "platform/regular_file.h"

namespace vardelo {

namespace {

// A palette screen shows 256 colours, 20 of which the system keeps for itself.
constexpr int kQuantisedColours = 236;

bool has_four_components(const jpeg_decompress_struct& info) {
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

void set_decoding_parameters(jpeg_decompress_struct& info, const JpegDecodeOptions& options) {
    info.scale_num = 1;
    info.scale_denom = 1;
    info.buffered_image = FALSE;
    info.do_block_smoothing = TRUE;
    if (options.mode == JpegDecodeMode::Accurate) {
        info.dct_method = JDCT_FLOAT;
        info.dither_mode = JDITHER_FS;
        info.two_pass_quantize = TRUE;
    } else {
        info.dct_method = JDCT_IFAST;
        info.dither_mode = JDITHER_ORDERED;
        info.two_pass_quantize = FALSE;
    }
    if (has_four_components(info)) {
        // The library turns YCCK into CMYK; we turn CMYK into RGB ourselves.
        info.out_color_space = JCS_CMYK;
        info.quantize_colors = FALSE;
        return;
    }
    const bool gray = info.out_color_space == JCS_GRAYSCALE;
    const bool colour_for_palette_screen = options.screen_has_palette && info.num_components == 3;
    info.quantize_colors = gray || colour_for_palette_screen ? TRUE : FALSE;
    if (info.quantize_colors) info.desired_number_of_colors = kQuantisedColours;
}

// The embedded profile's conversion to sRGB, for colour images only: a
// grayscale image stays as its gray levels are.
std::optional<SrgbConversion> embedded_colour(const jpeg_decompress_struct& info) {
    const bool four = has_four_components(info);
    if (!four && info.num_components != 3) return std::nullopt;
    const std::vector<std::uint8_t> profile = assemble_icc_profile(kept_marker_bodies(info, JPEG_APP0 + 2));
    return SrgbConversion::from_profile(profile, four ? InkModel::Cmyk : InkModel::Rgb);
}

// What the sink is told before the first row: known once the header is read,
// before the library sets up its buffers.
DecodedFrame frame_of(const jpeg_decompress_struct& info) {
    DecodedFrame frame;
    frame.width = static_cast<int>(info.image_width);
    frame.height = static_cast<int>(info.image_height);
    frame.orientation = kept_exif_orientation(info);
    frame.colour = embedded_colour(info);
    // Inks stay inks only for the profile that converts them.
    if (frame.colour && has_four_components(info)) frame.format = Bitmap::Format::Cmyk32;
    return frame;
}

// The decoder's own rows: one as the library delivers it, one as the sink
// receives it (four bytes a pixel at most).
std::uint64_t row_buffer_bytes(const jpeg_decompress_struct& info) {
    return static_cast<std::uint64_t>(info.image_width) * (static_cast<std::uint64_t>(info.num_components) + 4);
}

}  // namespace

void decode_jpeg(const std::string& path, const JpegDecodeOptions& options, DecodedRowSink& sink) {
    const UniqueFile stream = open_regular_stream(path);
    JpegDecompressor decompressor(stream.get(), options.limits);
    jpeg_decompress_struct& info = decompressor.info();

    keep_appearance_markers(decompressor, true);
    decompressor.read_header();
    // The header may claim up to 65500 x 65500; refuse before the library
    // allocates anything for the pixels.
    check_pixel_budget(info.image_width, info.image_height);
    check_jpeg_data_can_fill(info, open_file_size(::fileno(stream.get())));
    set_decoding_parameters(info, options);
    DecodedFrame frame = frame_of(info);
    check_decode_memory(jpeg_library_memory(info) + row_buffer_bytes(info) + sink.bytes_held(frame), options.limits,
                        "decoding the JPEG");
    decompressor.start();

    JpegRowToRgb to_rows(info, frame.format == Bitmap::Format::Cmyk32);
    if (to_rows.format() != frame.format) throw MalformedImage("JPEG rows do not have the layout announced");
    std::vector<JSAMPLE> samples(static_cast<std::size_t>(info.output_width) *
                                 static_cast<std::size_t>(info.output_components));
    std::vector<std::uint8_t> row_pixels(Bitmap::bytes_per_pixel_of(frame.format) *
                                         static_cast<std::size_t>(info.output_width));
    JSAMPROW sample_row = samples.data();

    sink.start(frame);
    while (info.output_scanline < info.output_height) {
        // A file source never suspends; a row that does not come would loop forever.
        if (!decompressor.read_scanline(sample_row)) throw MalformedImage("JPEG library delivered no row");
        to_rows.convert(samples.data(), row_pixels.data());
        sink.row(row_pixels.data());
    }
    // jpeg_finish_decompress is left out on purpose: every row has been
    // delivered, and reading on to the end marker could only turn junk after the
    // image into a failure. Destroying the decompressor releases all the same.
}

}  // namespace vardelo
