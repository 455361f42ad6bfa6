/*
 * Parses and checks the headers of a BMP file held whole in memory. decode_bmp_header reads the
 * 14-byte file header and then a DIB header of any known size, widened into DibHeader. It checks
 * the geometry and the compression, and reads any bit-field masks that follow a 40-byte header. It
 * then locates the pixel data and reads the colour table that lies between the headers and the
 * pixels. Each failed check throws MalformedImage through refuse. The reader's position after the
 * masks is taken as the start of the colour table, so the reading order matters.
 */
#include "image/bmp_header.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <string>

#include "image/byte_reader.h"
#include "image/image_errors.h"

namespace vardelo {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;

// The compression field's values. OS/2 2.x headers give 3 and 4 other meanings.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitFields = 3;
constexpr std::uint32_t kBiJpeg = 4;
constexpr std::uint32_t kBiPng = 5;
constexpr std::uint32_t kBiAlphaBitFields = 6;

[[noreturn]] void refuse(const std::string& why) { throw MalformedImage("BMP: " + why); }

// The numbers of any of the header versions, widened so that no check on them
// can overflow. Fields a shorter header lacks keep their defaults.
struct DibHeader {
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative for top-down rows
    std::uint32_t planes = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colors_used = 0;
    BmpChannelMasks masks;
    bool masks_in_header = false;
};

bool is_known_header_size(std::uint32_t size) {
    // 12 is the core header and 16 and 64 the OS/2 2.x headers tested by is_os2_v2; the remaining
    // sizes are the info header and its longer versions.
    constexpr std::uint32_t kKnown[] = {kCoreHeaderSize, 16, 40, 52, 56, 64, 108, 124};
    return std::find(std::begin(kKnown), std::end(kKnown), size) != std::end(kKnown);
}

bool is_os2_v2(const DibHeader& dib) { return dib.size == 16 || dib.size == 64; }

// V2 and later carry the bit-field masks at offset 40; the 64-byte OS/2 header
// has its own fields there.
bool has_masks_in_header(std::uint32_t size) { return size >= 52 && size != 64; }

std::uint32_t decode_bmp_file_header(ByteReader& in) {
    const auto magic = in.take(2);
    if (magic[0] != 'B' || magic[1] != 'M') refuse("no \"BM\" signature");
    // bfSize is often wrong and the reserved words hold OS/2 hotspots; decoding
    // needs neither.
    in.skip(8);
    // The last field of the file header is the pixel data offset, which locate_pixels checks
    // later.
    return in.u32();
}

void decode_core_fields(ByteReader& fields, DibHeader& dib) {
    // The core header stores width and height as unsigned 16-bit values, so a core image can never
    // be top-down.
    dib.width = fields.u16();
    dib.height = fields.u16();
    dib.planes = fields.u16();
    dib.bits = fields.u16();
}

void decode_info_fields(ByteReader& fields, DibHeader& dib) {
    dib.width = fields.i32();
    dib.height = fields.i32();
    dib.planes = fields.u16();
    dib.bits = fields.u16();
    // A 16-byte OS/2 header ends after bits, so it keeps the default uncompressed encoding.
    if (dib.size < 40) return;
    dib.compression = fields.u32();
    fields.skip(12);  // image size and density: the rows and the stream speak for themselves
    dib.colors_used = fields.u32();
    // The four bytes after colors_used are not needed for decoding.
    fields.skip(4);
    if (!has_masks_in_header(dib.size)) return;
    dib.masks = {fields.u32(), fields.u32(), fields.u32()};
    dib.masks_in_header = true;
}

DibHeader decode_bmp_dib(ByteReader& in) {
    DibHeader dib;
    dib.size = in.u32();
    if (!is_known_header_size(dib.size)) refuse("unknown header size " + std::to_string(dib.size));
    // Reading the header through its own reader leaves in at the first byte after it, and drops
    // any fields of a longer header that are not read.
    ByteReader fields(in.take(dib.size - 4));
    if (dib.size == kCoreHeaderSize) {
        decode_core_fields(fields, dib);
    } else {
        decode_info_fields(fields, dib);
    }
    return dib;
}

void check_geometry(const DibHeader& dib) {
    if (dib.planes != 1) refuse("planes is " + std::to_string(dib.planes) + ", not 1");
    if (dib.width <= 0) refuse("width " + std::to_string(dib.width) + " is not positive");
    if (dib.height == 0) refuse("height is 0");
    // Negating INT32_MIN gives no height an int can hold.
    if (dib.height == INT32_MIN) refuse("height is INT32_MIN");
}

void check_uncompressed_bits(std::uint32_t bits) {
    constexpr std::uint32_t kAllowed[] = {1, 4, 8, 16, 24, 32};
    if (std::find(std::begin(kAllowed), std::end(kAllowed), bits) == std::end(kAllowed)) {
        refuse(std::to_string(bits) + " bits per pixel are not supported");
    }
}

void require_bits(const DibHeader& dib, std::uint32_t a, std::uint32_t b, const char* compression) {
    if (dib.bits != a && dib.bits != b) {
        refuse(std::string(compression) + " with " + std::to_string(dib.bits) + " bits per pixel");
    }
}

// Every case either returns or reaches refuse, which never returns, so no case falls through into
// the next.
BmpEncoding decode_encoding(const DibHeader& dib) {
    switch (dib.compression) {
    case kBiRgb:
        check_uncompressed_bits(dib.bits);
        return BmpEncoding::Rows;
    case kBiRle8:
        require_bits(dib, 8, 8, "RLE8");
        return BmpEncoding::Rle8;
    case kBiRle4:
        require_bits(dib, 4, 4, "RLE4");
        return BmpEncoding::Rle4;
    case kBiBitFields:
        // With a 16- or 64-byte OS/2 header, compression 3 means another scheme, which is refused
        // before the bit count is looked at.
        if (is_os2_v2(dib)) refuse("OS/2 Huffman 1D compression is not supported");
        require_bits(dib, 16, 32, "bit fields");
        return BmpEncoding::Rows;
    case kBiAlphaBitFields:
        require_bits(dib, 16, 32, "bit fields");
        return BmpEncoding::Rows;
    case kBiJpeg:
        if (is_os2_v2(dib)) refuse("OS/2 RLE24 compression is not supported");
        refuse("embedded JPEG streams are refused");
    case kBiPng:
        refuse("embedded PNG streams are refused");
    default:
        refuse("unknown compression " + std::to_string(dib.compression));
    }
}

void check_mask(std::uint32_t mask, std::uint32_t bits, const char* channel) {
    // A zero mask returns here, before countr_zero would give 32 and the shift below would then
    // use the full width of the type.
    if (mask == 0) return;
    // Example: at 16 bits, 0x1F000 reaches past bit 15 and is refused. The bits < 32 test also
    // keeps the shift below the type's width.
    if (bits < 32 && (mask >> bits) != 0) refuse(std::string(channel) + " mask is wider than the pixel");
    // Shifting out the trailing zeros leaves the run at bit 0, and adding one clears it only if
    // its bits are contiguous: 0x7C00 gives 0x1F and passes, while 0x5C00 gives 0x17 and fails.
    const std::uint32_t run = mask >> std::countr_zero(mask);
    if ((run & (run + 1)) != 0) refuse(std::string(channel) + " mask is not one run of bits");
}

BmpChannelMasks default_masks(std::uint32_t bits) {
    // With no masks stored, 16-bit pixels have five bits per channel and 32-bit pixels have eight,
    // and the top bits are unused.
    if (bits == 16) return {0x7C00, 0x03E0, 0x001F};
    if (bits == 32) return {0xFF0000, 0x00FF00, 0x0000FF};
    return {};
}

// A 40-byte header keeps its masks in the 12 bytes after it (16 with alpha);
// later versions hold them in the header itself.
BmpChannelMasks decode_bmp_masks(ByteReader& in, const DibHeader& dib) {
    if (dib.compression != kBiBitFields && dib.compression != kBiAlphaBitFields) {
        return default_masks(dib.bits);
    }
    BmpChannelMasks masks = dib.masks;
    if (!dib.masks_in_header) {
        masks = {in.u32(), in.u32(), in.u32()};
        if (dib.compression == kBiAlphaBitFields) in.skip(4);  // alpha is not kept
    }
    check_mask(masks.red, dib.bits, "red");
    check_mask(masks.green, dib.bits, "green");
    check_mask(masks.blue, dib.bits, "blue");
    return masks;
}

// The colour table entries the file says it stores, whether used or not.
std::uint64_t stored_palette_entries(const DibHeader& dib) {
    if (dib.colors_used != 0) return dib.colors_used;
    // With no count given, an image of b bits up to 8 stores 2^b entries, for example 256 at 8
    // bits; deeper images store none.
    return dib.bits <= 8 ? std::uint64_t{1} << dib.bits : 0;
}

std::size_t locate_pixels(std::uint32_t offset_field, std::size_t palette_start, std::uint64_t palette_bytes,
                          BmpEncoding encoding, std::size_t file_size) {
    if (offset_field > file_size) {
        refuse("pixel offset " + std::to_string(offset_field) + " is past the end of the file");
    }
    if (offset_field >= palette_start) return offset_field;
    // An offset that points inside the headers is replaced, for uncompressed rows only, by the end
    // of the stored table. For example, a 40-byte header with 256 four-byte entries puts the
    // pixels at 14 + 40 + 1024 = 1078.
    if (encoding != BmpEncoding::Rows) {
        refuse("compressed pixel offset " + std::to_string(offset_field) + " points into the headers");
    }
    const std::uint64_t implied = palette_start + palette_bytes;  // both far below 2^63
    if (implied > file_size) refuse("the colour table runs past the end of the file");
    return static_cast<std::size_t>(implied);
}

std::vector<Rgb> decode_bmp_color_table(std::span<const std::uint8_t> table, std::uint64_t wanted,
                                        std::size_t entry_size) {
    // A table cut short by the pixel offset gives fewer entries than wanted, never a read past its
    // end: 1000 bytes of 4-byte entries give at most 250.
    const std::uint64_t entries = std::min<std::uint64_t>(wanted, table.size() / entry_size);
    ByteReader in(table);
    std::vector<Rgb> palette(static_cast<std::size_t>(entries));
    for (Rgb& colour : palette) {
        colour.b = in.u8();
        colour.g = in.u8();
        colour.r = in.u8();
        // Core headers store 3-byte B, G, R entries; the later headers add a fourth byte, which is
        // skipped here.
        in.skip(entry_size - 3);
    }
    return palette;
}

}  // namespace

BmpHeader decode_bmp_header(std::span<const std::uint8_t> file) {
    if (file.size() < kFileHeaderSize) refuse("file of " + std::to_string(file.size()) + " bytes");
    ByteReader in(file);
    const std::uint32_t offset_field = decode_bmp_file_header(in);
    const DibHeader dib = decode_bmp_dib(in);
    check_geometry(dib);

    BmpHeader header;
    header.encoding = decode_encoding(dib);
    header.bits_per_pixel = static_cast<int>(dib.bits);
    header.width = static_cast<int>(dib.width);
    // dib.height is 64-bit, so negating it cannot overflow, and check_geometry has already ruled
    // out INT32_MIN, which an int could not hold once negated.
    header.height = static_cast<int>(dib.height < 0 ? -dib.height : dib.height);
    header.top_down = dib.height < 0;
    if (header.top_down && header.encoding != BmpEncoding::Rows) refuse("RLE rows cannot be top-down");
    header.masks = decode_bmp_masks(in, dib);

    const std::size_t palette_start = in.position();
    const std::size_t entry_size = dib.size == kCoreHeaderSize ? 3 : 4;
    const std::uint64_t stored = stored_palette_entries(dib);
    header.pixel_offset =
        locate_pixels(offset_field, palette_start, stored * entry_size, header.encoding, file.size());
    if (dib.bits <= 8) {
        // Entries beyond 2^bits may be stored but are never read: a 4-bit image with colors_used
        // 300 keeps 16.
        const std::uint64_t usable = std::min<std::uint64_t>(stored, std::uint64_t{1} << dib.bits);
        const auto table = file.subspan(palette_start, header.pixel_offset - palette_start);
        header.palette = decode_bmp_color_table(table, usable, entry_size);
    }
    return header;
}

}  // namespace vardelo
