/*
 * Converts decoded JPEG rows into RGB or CMYK bitmap rows. The constructor reads the
 * decompressor's output settings once and picks one of four layouts, copying the colour map into a
 * 256-entry palette for quantised output. After that, convert handles each row by that layout
 * alone and keeps no state from row to row except the ink scratch buffer.
 */
#include "image/jpeg_row_to_rgb.h"

#include <algorithm>
#include <string>

#include "image/image_errors.h"

namespace vardelo {

namespace {

[[noreturn]] void throw_no_rgb_rendering(const jpeg_decompress_struct& info) {
    throw MalformedImage("JPEG with " + std::to_string(info.num_components) +
                         " components has no RGB rendering");
}

}  // namespace

JpegRowToRgb::JpegRowToRgb(const jpeg_decompress_struct& info, bool keep_inks)
    : keep_inks_(keep_inks), width_(info.output_width) {
    // Quantised output delivers one palette index per pixel; the colour map has one row of values
    // per output component.
    if (info.quantize_colors) {
        layout_ = Layout::Indexed;
        const bool gray = info.out_color_components == 1;
        if (!gray && info.out_color_components != 3) throw_no_rgb_rendering(info);
        // Palette entries past the library's colour count keep their zero value and show as black.
        const int count = std::clamp(info.actual_number_of_colors, 0, 256);
        for (int i = 0; i < count; ++i) {
            const JSAMPLE first = info.colormap[0][i];
            palette_[static_cast<std::size_t>(i)] =
                gray ? Rgb{first, first, first} : Rgb{first, info.colormap[1][i], info.colormap[2][i]};
        }
    } else if (info.out_color_space == JCS_RGB && info.output_components == 3) {
        layout_ = Layout::Rgb;
    } else if (info.out_color_space == JCS_CMYK && info.output_components == 4) {
        // With an Adobe marker, every sample is stored inverted, so a stored 0 means full ink and
        // becomes 255.
        layout_ = info.saw_Adobe_marker ? Layout::InvertedCmyk : Layout::Cmyk;
        // Only inverted CMYK needs the scratch row, four bytes a pixel, to hold the turned-over
        // inks.
        if (layout_ == Layout::InvertedCmyk) inks_.resize(4 * width_);
    } else {
        throw_no_rgb_rendering(info);
    }
    // keep_inks has meaning only for CMYK; every other layout always writes Rgb24.
    if (layout_ != Layout::Cmyk && layout_ != Layout::InvertedCmyk) keep_inks_ = false;
}

Bitmap::Format JpegRowToRgb::format() const {
    return keep_inks_ ? Bitmap::Format::Cmyk32 : Bitmap::Format::Rgb24;
}

const std::uint8_t* JpegRowToRgb::inks(const JSAMPLE* samples) {
    // Plain CMYK already has inks in the stored order, so the library's row is used as it is, with
    // no copy.
    if (layout_ == Layout::Cmyk) return samples;
    // inks_ has 4 × width bytes, so exactly one row is inverted: a sample of 30 becomes 225.
    std::transform(samples, samples + inks_.size(), inks_.begin(),
                   [](JSAMPLE sample) { return static_cast<std::uint8_t>(255 - sample); });
    return inks_.data();
}

void JpegRowToRgb::convert(const JSAMPLE* samples, std::uint8_t* out) {
    switch (layout_) {
        case Layout::Indexed:
            for (std::size_t x = 0; x < width_; ++x) {
                const Rgb& colour = palette_[samples[x]];
                out[3 * x] = colour.r;
                out[3 * x + 1] = colour.g;
                out[3 * x + 2] = colour.b;
            }
            return;
        case Layout::Rgb:
            // RGB rows already match Rgb24, three bytes a pixel.
            std::copy(samples, samples + 3 * width_, out);
            return;
        case Layout::Cmyk:
        case Layout::InvertedCmyk: {
            const std::uint8_t* cmyk = inks(samples);
            if (keep_inks_) {
                std::copy(cmyk, cmyk + 4 * width_, out);
            } else {
                cmyk_row_to_rgb(cmyk, width_, out);
            }
            return;
        }
    }
}

}  // namespace vardelo
