#include "image/jpeg_row_to_rgb.h"

#include <algorithm>
#include <string>

#include "image/image_errors.h"

namespace vardelo {

namespace {

// The share of white that an ink lets through, 0 to 255, times the share that
// the black ink lets through, rounded. Adobe applications store every CMYK
// sample inverted (255 means no ink), which is already the share of white.
std::uint8_t light_through(unsigned ink_white, unsigned black_white) {
    return static_cast<std::uint8_t>((ink_white * black_white + 127) / 255);
}

[[noreturn]] void throw_no_rgb_rendering(const jpeg_decompress_struct& info) {
    throw MalformedImage("JPEG with " + std::to_string(info.num_components) +
                         " components has no RGB rendering");
}

}  // namespace

JpegRowToRgb::JpegRowToRgb(const jpeg_decompress_struct& info) : width_(info.output_width) {
    if (info.quantize_colors) {
        layout_ = Layout::Indexed;
        const bool gray = info.out_color_components == 1;
        if (!gray && info.out_color_components != 3) throw_no_rgb_rendering(info);
        const int count = std::clamp(info.actual_number_of_colors, 0, 256);
        for (int i = 0; i < count; ++i) {
            const JSAMPLE first = info.colormap[0][i];
            palette_[static_cast<std::size_t>(i)] =
                gray ? Rgb{first, first, first} : Rgb{first, info.colormap[1][i], info.colormap[2][i]};
        }
        return;
    }
    if (info.out_color_space == JCS_RGB && info.output_components == 3) {
        layout_ = Layout::Rgb;
    } else if (info.out_color_space == JCS_CMYK && info.output_components == 4) {
        layout_ = info.saw_Adobe_marker ? Layout::InvertedCmyk : Layout::Cmyk;
    } else {
        throw_no_rgb_rendering(info);
    }
}

void JpegRowToRgb::convert(const JSAMPLE* samples, std::uint8_t* rgb) const {
    switch (layout_) {
        case Layout::Indexed:
            for (std::size_t x = 0; x < width_; ++x) {
                const Rgb& colour = palette_[samples[x]];
                rgb[3 * x] = colour.r;
                rgb[3 * x + 1] = colour.g;
                rgb[3 * x + 2] = colour.b;
            }
            return;
        case Layout::Rgb:
            std::copy(samples, samples + 3 * width_, rgb);
            return;
        case Layout::Cmyk:
        case Layout::InvertedCmyk:
            convert_cmyk(samples, rgb);
            return;
    }
}

void JpegRowToRgb::convert_cmyk(const JSAMPLE* samples, std::uint8_t* rgb) const {
    const bool inverted = layout_ == Layout::InvertedCmyk;
    const auto white_share = [inverted](JSAMPLE sample) -> unsigned {
        return inverted ? sample : 255u - sample;
    };
    for (std::size_t x = 0; x < width_; ++x) {
        const JSAMPLE* cmyk = samples + 4 * x;
        const unsigned black_white = white_share(cmyk[3]);
        for (std::size_t channel = 0; channel < 3; ++channel) {
            rgb[3 * x + channel] = light_through(white_share(cmyk[channel]), black_white);
        }
    }
}

}  // namespace vardelo
