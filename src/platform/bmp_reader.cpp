#include "platform/bmp_reader.h"

#include <algorithm>

#include "platform/bmp_header.h"
#include "platform/bmp_pixels.h"
#include "platform/image_errors.h"
#include "platform/pixel_limit.h"
#include "platform/regular_file.h"

namespace vardelo {

namespace {

// An RLE stream may describe many pixels in few bytes (a delta skips up to 255
// rows in four), so the rows-in-the-file check that bounds an uncompressed
// image does not bound it. Real RLE photos compress far less than 1024 to 1,
// and 16 Mi pixels leave every small file room for a sensible canvas, so past
// both a tiny file cannot make us allocate gigabytes.
constexpr std::uint64_t kRleFreePixels = std::uint64_t{16} << 20;
constexpr std::uint64_t kRlePixelsPerByte = 1024;

// The largest file worth reading into memory. Within the pixel budget no
// bitmap needs more than four bytes a pixel (32 bits; a padded 24 or 16-bit row
// is never longer), so a bigger file is either over the budget or carries more
// than the slack in headers, palettes, gaps and colour profiles. The slack
// leaves ample room for those.
constexpr std::uint64_t kMaxBmpFileBytes = kMaxImagePixels * 4 + (std::uint64_t{64} << 20);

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

}  // namespace

Bitmap decode_bmp(std::span<const std::uint8_t> file) {
    if (file.empty()) return Bitmap{};
    const BmpHeader header = decode_bmp_header(file);
    check_pixel_budget(static_cast<std::uint64_t>(header.width), static_cast<std::uint64_t>(header.height));
    const auto data = file.subspan(header.pixel_offset);
    if (header.encoding != BmpEncoding::Rows) check_rle_expansion(header, data.size());
    return decode_bmp_pixels(header, data);
}

Bitmap load_bmp(const std::string& path) { return decode_bmp(read_regular_file(path, kMaxBmpFileBytes)); }

}  // namespace vardelo
