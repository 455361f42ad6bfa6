#include "image/jpeg_cost.h"

#include <string>

#include "image/image_errors.h"

namespace vardelo {

namespace {

std::uint64_t round_up(std::uint64_t value, std::uint64_t step) {
    return step == 0 ? value : (value + step - 1) / step * step;
}

// Every factor is below 2^16 blocks or a sampling factor of at most 4, so no
// product here comes near 2^64.
std::uint64_t frame_blocks(const jpeg_decompress_struct& info) {
    std::uint64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& component = info.comp_info[i];
        blocks += static_cast<std::uint64_t>(component.width_in_blocks) * component.height_in_blocks;
    }
    return blocks;
}

// The coefficient buffer of a multi-scan file holds 64 coefficients for every
// block, rounded up to whole sampling units as the library does.
std::uint64_t coefficient_bytes(const jpeg_decompress_struct& info) {
    std::uint64_t bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& component = info.comp_info[i];
        const std::uint64_t blocks =
            round_up(component.width_in_blocks, static_cast<std::uint64_t>(component.h_samp_factor)) *
            round_up(component.height_in_blocks, static_cast<std::uint64_t>(component.v_samp_factor));
        bytes += blocks * DCTSIZE2 * sizeof(JCOEF);
    }
    return bytes;
}

// Strip buffers cover at most two rows of iMCUs (context rows for block
// smoothing and fancy upsampling) of every component at full width, as
// samples before and after colour conversion, widened here to generous bytes.
constexpr std::uint64_t kStripRows = 2 * 4 * DCTSIZE;
constexpr std::uint64_t kStripCopies = 4;

}  // namespace

void check_jpeg_data_can_fill(const jpeg_decompress_struct& info, std::uint64_t file_bytes) {
    const std::uint64_t blocks = frame_blocks(info);
    // Bits needed, times kArithmeticBlocksPerBit so that all three floors are
    // whole numbers; file_bytes is a file size, far below 2^57.
    const std::uint64_t scaled_bits_needed =
        info.arith_code ? blocks
                        : blocks * kArithmeticBlocksPerBit *
                              (info.progressive_mode ? kMinProgressiveBitsPerBlock : kMinSequentialBitsPerBlock);
    const std::uint64_t scaled_bits_held = file_bytes * 8 * kArithmeticBlocksPerBit;
    if (scaled_bits_needed > scaled_bits_held) {
        throw ImageTooLarge("JPEG of " + std::to_string(info.image_width) + " x " +
                            std::to_string(info.image_height) + " pixels needs at least " +
                            std::to_string(scaled_bits_needed / kArithmeticBlocksPerBit / 8) +
                            " bytes of data, the file holds " + std::to_string(file_bytes));
    }
}

std::uint64_t jpeg_library_memory(const jpeg_decompress_struct& info) {
    const std::uint64_t width = info.image_width;
    const std::uint64_t height = info.image_height;
    const auto components = static_cast<std::uint64_t>(info.num_components);
    std::uint64_t bytes = width * components * kStripRows * kStripCopies;
    // The library's own test: a first scan that leaves components out, or a
    // progressive file, means the whole image is buffered as coefficients.
    if (info.progressive_mode || info.comps_in_scan < info.num_components) {
        bytes += coefficient_bytes(info);
    }
    // Two-pass quantisation keeps the whole image in the output colours; the
    // library quantises grayscale in one pass whatever is asked.
    if (info.quantize_colors && info.two_pass_quantize && components >= 3) bytes += width * height * 3;
    return bytes;
}

}  // namespace vardelo
