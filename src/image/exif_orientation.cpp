/*
 * Finds the EXIF orientation in an APP1 body: after the signature it reads the TIFF byte-order
 * mark, the magic number and the first directory's offset, then walks that directory's 12-byte
 * entries looking for tag 0x0112. Every number is read through TiffBlock, which refuses reads past
 * the span, so a truncated block or an offset pointing outside gives Upright instead of reading
 * beyond the data.
 */
#include "image/exif_orientation.h"

#include <cstring>
#include <optional>

namespace vardelo {

namespace {

constexpr std::uint8_t kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kTiffMagic = 42;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kDirectoryEntryBytes = 12;

// Reads numbers of the TIFF block in its own byte order; every read outside
// the block gives nothing.
class TiffBlock {
public:
    TiffBlock(std::span<const std::uint8_t> bytes, bool big_endian) : bytes_(bytes), big_endian_(big_endian) {}

    std::optional<std::uint16_t> u16(std::size_t offset) const {
        // Testing offset against the size first keeps size minus offset from wrapping; with 10
        // bytes, offset 9 leaves one byte and is refused.
        if (offset > bytes_.size() || bytes_.size() - offset < 2) return std::nullopt;
        const std::uint8_t a = bytes_[offset];
        const std::uint8_t b = bytes_[offset + 1];
        return static_cast<std::uint16_t>(big_endian_ ? (a << 8 | b) : (b << 8 | a));
    }

    std::optional<std::uint32_t> u32(std::size_t offset) const {
        // In big-endian order the high half comes first; for II the bytes 04 03 02 01 give
        // 0x01020304.
        const auto high = u16(big_endian_ ? offset : offset + 2);
        const auto low = u16(big_endian_ ? offset + 2 : offset);
        if (!high || !low) return std::nullopt;
        return std::uint32_t{*high} << 16 | *low;
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool big_endian_;
};

std::optional<bool> big_endian_order(std::span<const std::uint8_t> tiff) {
    if (tiff.size() < 2) return std::nullopt;
    if (tiff[0] == 'I' && tiff[1] == 'I') return false;
    if (tiff[0] == 'M' && tiff[1] == 'M') return true;
    return std::nullopt;
}

std::optional<unsigned> orientation_entry(const TiffBlock& tiff, std::size_t entry) {
    const auto tag = tiff.u16(entry);
    if (!tag || *tag != kOrientationTag) return std::nullopt;
    const auto type = tiff.u16(entry + 2);
    const auto count = tiff.u32(entry + 4);
    const auto value = tiff.u16(entry + 8);
    // A malformed orientation entry still yields a value, 0, so the search ends at the first
    // 0x0112 tag rather than looking further.
    if (!type || !count || !value || *type != kShortType || *count != 1) return 0u;
    return *value;
}

}  // namespace

bool is_exif_block(std::span<const std::uint8_t> app1_body) {
    return app1_body.size() >= sizeof kExifSignature &&
           std::memcmp(app1_body.data(), kExifSignature, sizeof kExifSignature) == 0;
}

Orientation exif_orientation(std::span<const std::uint8_t> app1_body) {
    if (!is_exif_block(app1_body)) return Orientation::Upright;
    const auto tiff_bytes = app1_body.subspan(sizeof kExifSignature);
    const auto big_endian = big_endian_order(tiff_bytes);
    if (!big_endian) return Orientation::Upright;
    const TiffBlock tiff(tiff_bytes, *big_endian);
    const auto magic = tiff.u16(2);
    const auto directory = tiff.u32(4);
    if (!magic || *magic != kTiffMagic || !directory) return Orientation::Upright;
    const auto entries = tiff.u16(*directory);
    if (!entries) return Orientation::Upright;
    for (std::size_t i = 0; i < *entries; ++i) {
        // Entries follow the directory's 2-byte count; a directory at 8 puts entry 0 at 10 and
        // entry 1 at 22.
        const std::size_t entry = std::size_t{*directory} + 2 + i * kDirectoryEntryBytes;
        if (entry > tiff_bytes.size()) break;
        if (const auto value = orientation_entry(tiff, entry)) return orientation_from_tag(*value);
    }
    return Orientation::Upright;
}

}  // namespace vardelo
