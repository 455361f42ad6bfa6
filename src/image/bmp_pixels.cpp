/*
 * Turns the pixel data of a checked bitmap header into a Bitmap, along one of two paths chosen by
 * the encoding. Uncompressed rows are first measured against the data. Each file row is then
 * unpacked into its bitmap row, flipping the order unless the header is top-down: 1, 4 and 8-bit
 * rows become palette indices, 24-bit rows are byte-swapped, and 16 and 32-bit rows go through a
 * MaskedUnpacker holding one ChannelScale per channel. RLE streams are played by RleDecoder onto a
 * blank Indexed8 bitmap, with a ByteReader bounding every read.
 */
#include "image/bmp_pixels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

#include "image/byte_reader.h"
#include "image/image_errors.h"

namespace vardelo {

namespace {

[[noreturn]] void refuse(const std::string& why) { throw MalformedImage("BMP: " + why); }

// ---- Uncompressed rows ----

std::uint64_t row_bytes(const BmpHeader& header) {
    // Bytes that one row's pixels occupy, without padding: a width of 5 at 4 bits is 20 bits, so
    // (20 + 7) / 8 = 3.
    return (static_cast<std::uint64_t>(header.width) * header.bits_per_pixel + 7) / 8;
}

// The row rounded up to a multiple of 4 bytes, the distance between row starts: 20 bits gives (20
// + 31) / 32 * 4 = 4.
std::uint64_t row_stride(const BmpHeader& header) {
    return (static_cast<std::uint64_t>(header.width) * header.bits_per_pixel + 31) / 32 * 4;
}

// The last row counts only its pixel bytes, so a file missing just that row's padding passes; 3
// rows of the example above need 2 * 4 + 3 = 11 bytes. This check is what keeps every later
// subspan of data in range.
void check_rows_present(const BmpHeader& header, std::size_t available) {
    // Below 2^31 rows of below 2^33 bytes each: the product stays under 2^64.
    const std::uint64_t needed =
        (static_cast<std::uint64_t>(header.height) - 1) * row_stride(header) + row_bytes(header);
    if (needed > available) {
        refuse("pixel rows need " + std::to_string(needed) + " bytes, the file holds " +
               std::to_string(available));
    }
}

void unpack_indices(std::span<const std::uint8_t> source, int bits, std::span<std::uint8_t> out) {
    if (bits == 8) {
        std::copy_n(source.begin(), out.size(), out.begin());
        return;
    }
    const unsigned mask = (1u << bits) - 1;
    for (std::size_t x = 0; x < out.size(); ++x) {
        const std::size_t bit = x * static_cast<std::size_t>(bits);
        // Pixels are packed most significant bits first: at 4 bits, x = 0 gets shift 4 (the high
        // nibble) and x = 1 gets shift 0; at 1 bit, x = 0 gets bit 7.
        const unsigned shift = 8 - static_cast<unsigned>(bits) - bit % 8;
        out[x] = static_cast<std::uint8_t>(source[bit / 8] >> shift & mask);
    }
}

// File pixels are stored blue, green, red; each triple is reversed into the red, green, blue order
// of the Rgb24 row.
void unpack_bgr(std::span<const std::uint8_t> source, std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i + 2 < out.size(); i += 3) {
        out[i] = source[i + 2];
        out[i + 1] = source[i + 1];
        out[i + 2] = source[i];
    }
}

// Widens one masked channel to 8 bits, exactly rounded. Fields of up to 16 bits
// go through a table built once; wider ones are rare and computed.
class ChannelScale {
public:
    // A zero mask keeps shift 0, because countr_zero(0) is 32, too wide a shift for a 32-bit
    // value; it also gets max_ 0, so the channel reads as 0. A 5-bit field gets max_ 31 and a
    // 32-entry table.
    explicit ChannelScale(std::uint32_t mask)
        : mask_(mask),
          shift_(mask == 0 ? 0 : std::countr_zero(mask)),
          max_((std::uint64_t{1} << std::popcount(mask)) - 1) {
        if (std::popcount(mask) > 16) return;
        table_.resize(static_cast<std::size_t>(max_) + 1);
        for (std::uint32_t v = 0; v <= max_; ++v) table_[v] = widen(v);
    }

    std::uint8_t operator()(std::uint32_t pixel) const {
        const std::uint32_t value = (pixel & mask_) >> shift_;
        return table_.empty() ? widen(value) : table_[value];
    }

private:
    // For a 5-bit field, 16 gives (4080 + 15) / 31 = 132 and 31 gives 255.
    std::uint8_t widen(std::uint32_t value) const {
        if (max_ == 0) return 0;
        // max_ is odd, so the quotient is never exactly halfway and adding half rounds it.
        return static_cast<std::uint8_t>((value * std::uint64_t{255} + max_ / 2) / max_);
    }

    std::uint32_t mask_;
    int shift_;
    std::uint64_t max_;
    std::vector<std::uint8_t> table_;
};

class MaskedUnpacker {
public:
    MaskedUnpacker(const BmpChannelMasks& masks, int bits)
        : bytes_per_pixel_(static_cast<std::size_t>(bits / 8)),
          red_(masks.red),
          green_(masks.green),
          blue_(masks.blue) {}

    void operator()(std::span<const std::uint8_t> source, std::span<std::uint8_t> out) const {
        for (std::size_t x = 0; 3 * x + 2 < out.size(); ++x) {
            const std::uint32_t pixel = little_endian(source.subspan(x * bytes_per_pixel_, bytes_per_pixel_));
            out[3 * x] = red_(pixel);
            out[3 * x + 1] = green_(pixel);
            out[3 * x + 2] = blue_(pixel);
        }
    }

private:
    // Builds the pixel from its 2 or 4 bytes with the last byte highest: bytes 1F 7C give 0x7C1F.
    static std::uint32_t little_endian(std::span<const std::uint8_t> bytes) {
        std::uint32_t value = 0;
        for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
        return value;
    }

    std::size_t bytes_per_pixel_;
    ChannelScale red_;
    ChannelScale green_;
    ChannelScale blue_;
};

void unpack_rgb_rows(const BmpHeader& header, std::span<const std::uint8_t> data, Bitmap& bitmap) {
    const std::uint64_t stride = row_stride(header);
    const std::uint64_t bytes = row_bytes(header);
    const MaskedUnpacker unpack_masked(header.masks, header.bits_per_pixel);
    for (int r = 0; r < header.height; ++r) {
        // Each source span stops at the row's pixel bytes rather than its padding, which is why a
        // missing final padding is harmless here.
        const auto source =
            data.subspan(static_cast<std::size_t>(r * stride), static_cast<std::size_t>(bytes));
        // File rows run bottom-up unless top_down, so file row r lands in bitmap row height - 1 -
        // r.
        const auto out = bitmap.row(header.top_down ? r : header.height - 1 - r);
        if (header.bits_per_pixel == 24) {
            unpack_bgr(source, out);
        } else {
            unpack_masked(source, out);
        }
    }
}

void unpack_index_rows(const BmpHeader& header, std::span<const std::uint8_t> data, Bitmap& bitmap) {
    const std::uint64_t stride = row_stride(header);
    const std::uint64_t bytes = row_bytes(header);
    for (int r = 0; r < header.height; ++r) {
        const auto source =
            data.subspan(static_cast<std::size_t>(r * stride), static_cast<std::size_t>(bytes));
        unpack_indices(source, header.bits_per_pixel,
                       bitmap.row(header.top_down ? r : header.height - 1 - r));
    }
}

// The check runs before Bitmap::blank, so a short file is refused without allocating the image.
Bitmap decode_rows(const BmpHeader& header, std::span<const std::uint8_t> data) {
    check_rows_present(header, data.size());
    if (header.bits_per_pixel > 8) {
        Bitmap bitmap = Bitmap::blank(header.width, header.height, Bitmap::Format::Rgb24);
        unpack_rgb_rows(header, data, bitmap);
        return bitmap;
    }
    Bitmap bitmap = Bitmap::blank(header.width, header.height, Bitmap::Format::Indexed8);
    bitmap.palette = header.palette;
    unpack_index_rows(header, data, bitmap);
    return bitmap;
}

// ---- RLE8 and RLE4 ----

// Plays an RLE stream onto an Indexed8 bitmap. The stream counts rows from the
// bottom; y_ does the same.
class RleDecoder {
public:
    RleDecoder(std::span<const std::uint8_t> data, bool nibbles, Bitmap& bitmap)
        : in_(data), nibbles_(nibbles), bitmap_(bitmap) {}

    void run() {
        while (!finished()) {
            // Every code is two bytes. A non-zero count repeats value; a zero count escapes, where
            // 0 ends the line, 1 ends the bitmap, 2 starts a delta and 3 to 255 give an absolute
            // run's length.
            if (in_.remaining() < 2) refuse("RLE data ends before its end-of-bitmap code");
            const std::uint8_t count = in_.u8();
            const std::uint8_t value = in_.u8();
            if (count > 0) {
                encoded_run(count, value);
            } else if (value == 0) {
                end_of_line();
            } else if (value == 1) {
                return;
            } else if (value == 2) {
                delta();
            } else {
                absolute_run(value);
            }
        }
    }

private:
    // y_ counts from the bottom row, so reaching height means an end of line or delta has left the
    // top row.
    bool finished() const { return y_ >= bitmap_.height; }

    // Where a run of count pixels lands in the current row. Pixels past the
    // row's end are dropped; see the header for why.
    std::span<std::uint8_t> room(std::size_t count) {
        // A delta may leave x_ equal to the width; the subspan is then empty and any run there is
        // dropped whole.
        const auto rest = bitmap_.row(bitmap_.height - 1 - y_).subspan(static_cast<std::size_t>(x_));
        return rest.first(std::min(count, rest.size()));
    }

    void encoded_run(std::size_t count, std::uint8_t value) {
        const auto out = room(count);
        if (!nibbles_) {
            std::fill(out.begin(), out.end(), value);
        } else {
            // In RLE4 the byte holds two pixels that alternate, high nibble first: count 5 of 0x12
            // paints 1, 2, 1, 2, 1.
            const std::array<std::uint8_t, 2> pair{static_cast<std::uint8_t>(value >> 4),
                                                   static_cast<std::uint8_t>(value & 0x0F)};
            for (std::size_t i = 0; i < out.size(); ++i) out[i] = pair[i % 2];
        }
        x_ += static_cast<int>(out.size());
    }

    void absolute_run(std::size_t count) {
        const std::size_t bytes = nibbles_ ? (count + 1) / 2 : count;
        // The whole literal is consumed even when room clips the run, so the next code is read
        // from the right place; RLE4 count 5 needs 3 bytes, padded to 4.
        const auto literal = in_.take(bytes + bytes % 2);  // runs are padded to 16 bits
        const auto out = room(count);
        if (!nibbles_) {
            std::copy_n(literal.begin(), out.size(), out.begin());
        } else {
            for (std::size_t i = 0; i < out.size(); ++i) {
                out[i] = static_cast<std::uint8_t>(i % 2 == 0 ? literal[i / 2] >> 4 : literal[i / 2] & 0x0F);
            }
        }
        x_ += static_cast<int>(out.size());
    }

    void end_of_line() {
        x_ = 0;
        ++y_;
    }

    void delta() {
        const int dx = in_.u8();
        const int dy = in_.u8();
        // Landing exactly on the width or height is allowed: the first makes later runs in the row
        // drop, the second ends the loop.
        if (x_ + dx > bitmap_.width || y_ + dy > bitmap_.height) {
            refuse("RLE delta moves past the image to (" + std::to_string(x_ + dx) + ", " +
                   std::to_string(y_ + dy) + ")");
        }
        x_ += dx;
        y_ += dy;
    }

    ByteReader in_;
    bool nibbles_;
    Bitmap& bitmap_;
    int x_ = 0;
    int y_ = 0;
};

Bitmap decode_rle(const BmpHeader& header, std::span<const std::uint8_t> data) {
    // Pixels the stream never writes keep index 0.
    Bitmap bitmap = Bitmap::blank(header.width, header.height, Bitmap::Format::Indexed8);
    bitmap.palette = header.palette;
    RleDecoder(data, header.encoding == BmpEncoding::Rle4, bitmap).run();
    return bitmap;
}

}  // namespace

Bitmap decode_bmp_pixels(const BmpHeader& header, std::span<const std::uint8_t> data) {
    if (header.encoding == BmpEncoding::Rows) return decode_rows(header, data);
    return decode_rle(header, data);
}

}  // namespace vardelo
