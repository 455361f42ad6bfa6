#include "image/bmp_reader.h"

#include <algorithm>

#include "image/bmp_header.h"
#include "image/bmp_pixels.h"
#include "image/bmp_profile.h"
#include "image/image_errors.h"
#include "image/pixel_limit.h"
#include "platform/regular_file.h"

namespace vardelo {

namespace {

// An RLE stream may describe many pixels in few bytes (a delta skips up to 255
// rows in four), so the rows-in-the-file check that bounds an uncompressed
// image does not bound it. The densest code that paints pixels is a run of
// 255 pixels in two bytes, so a stream that paints its image cannot give more
// than 128 pixels a byte; only a canvas left mostly unpainted by deltas and
// line ends could, and no encoder of real images writes one. 16 Mi pixels
// leave every small file room for a sensible canvas. Past both, a 1 MiB file
// can claim 128 Mi pixels at most, instead of the gigapixel it could before.
constexpr std::uint64_t kRleFreePixels = std::uint64_t{16} << 20;
constexpr std::uint64_t kRlePixelsPerByte = 128;

// The largest file worth reading into memory for an image of a given size. No
// bitmap needs more than four bytes a pixel (32 bits; a padded 24 or 16-bit row
// is never longer, and an RLE stream expands little even at its worst), so a
// bigger file carries more than the slack in headers, palettes, gaps and colour
// profiles. The slack leaves ample room for those.
constexpr std::uint64_t kFileSlackBytes = std::uint64_t{64} << 20;
constexpr std::uint64_t kMaxBytesPerPixel = 4;

// The file header and the width and height fields of every header kind.
constexpr std::size_t kSizeFieldsEnd = 26;

std::uint32_t little_endian(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// The largest file to read for the size that the header claims, read from its
// fixed fields before the rest of the file, so that a huge file with a small or
// impossible claim is refused without being read. A start too short to tell
// gets no cap beyond the pixel budget; the full decode refuses it anyway.
std::uint64_t file_cap_for_claimed_size(std::span<const std::uint8_t> start) {
    std::uint64_t width = kMaxImagePixels;
    std::uint64_t height = 1;
    if (start.size() >= 2 && (start[0] != 'B' || start[1] != 'M')) {
        throw MalformedImage("BMP: no \"BM\" signature");
    }
    if (start.size() >= kSizeFieldsEnd) {
        const bool core_header = little_endian(start, 14, 4) == 12;
        const auto field = [&](std::size_t at) -> std::uint64_t {
            if (core_header) return little_endian(start, at, 2);
            const auto value = static_cast<std::int32_t>(little_endian(start, at, 4));
            return value < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
                             : static_cast<std::uint64_t>(value);
        };
        width = field(18);
        height = field(core_header ? 20 : 22);
    }
    check_pixel_budget(width, height);
    return width * height * kMaxBytesPerPixel + kFileSlackBytes;
}

void check_rle_expansion(const BmpHeader& header, std::size_t stream_bytes) {
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
    const std::uint64_t allowed = std::max(kRleFreePixels, kRlePixelsPerByte * stream_bytes);
    if (pixels > allowed) {
        throw ImageTooLarge("BMP: RLE image of " + std::to_string(pixels) + " pixels from " +
                            std::to_string(stream_bytes) + " bytes of data is over the limit of " +
                            std::to_string(allowed) + " pixels");
    }
}

// The file, the decoded bitmap (one byte a pixel for palette images, three for
// the others) and what the caller keeps beside it.
void check_bmp_memory(const BmpHeader& header, std::size_t file_bytes, std::uint64_t held_bytes_per_pixel,
                      const DecodeLimits& limits) {
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
    const std::uint64_t bitmap_bytes_per_pixel = header.bits_per_pixel <= 8 ? 1 : 3;
    check_decode_memory(file_bytes + pixels * (bitmap_bytes_per_pixel + held_bytes_per_pixel), limits,
                        "decoding the BMP");
}

}  // namespace

Bitmap decode_bmp(std::span<const std::uint8_t> file, std::uint64_t held_bytes_per_pixel,
                  const DecodeLimits& limits) {
    if (file.empty()) return Bitmap{};
    const BmpHeader header = decode_bmp_header(file);
    check_pixel_budget(static_cast<std::uint64_t>(header.width), static_cast<std::uint64_t>(header.height));
    const auto data = file.subspan(header.pixel_offset);
    if (header.encoding != BmpEncoding::Rows) check_rle_expansion(header, data.size());
    check_bmp_memory(header, file.size(), held_bytes_per_pixel, limits);
    return decode_bmp_pixels(header, data);
}

namespace {

// The file is held whole while it is decoded, so one larger than the budget
// could never be decoded within it.
std::vector<std::uint8_t> read_bmp_file(const std::string& path, const DecodeLimits& limits) {
    const std::uint64_t cap =
        std::min(file_cap_for_claimed_size(read_regular_file_start(path, kSizeFieldsEnd)), limits.memory_bytes);
    try {
        return read_regular_file(path, cap);
    } catch (const FileTooLarge& error) {
        // More bytes than the claimed image can use: the image is what is too large.
        throw ImageTooLarge(error.what());
    }
}

}  // namespace

Bitmap load_bmp(const std::string& path, std::uint64_t held_bytes_per_pixel, const DecodeLimits& limits) {
    return decode_bmp(read_bmp_file(path, limits), held_bytes_per_pixel, limits);
}

BmpImage load_bmp_image(const std::string& path, std::uint64_t held_bytes_per_pixel, const DecodeLimits& limits) {
    const std::vector<std::uint8_t> file = read_bmp_file(path, limits);
    return {decode_bmp(file, held_bytes_per_pixel, limits), embedded_bmp_profile(file)};
}

}  // namespace vardelo
