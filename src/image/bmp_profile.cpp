/*
 * Copies the ICC profile out of a V5 bitmap whose colour-space field marks it as embedded. It
 * returns an empty vector whenever a check fails.
 */
#include "image/bmp_profile.h"

#include "image/byte_reader.h"

namespace vardelo {

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kV5HeaderBytes = 124;
// Offsets inside the V5 header.
constexpr std::size_t kColourSpaceField = 56;
constexpr std::size_t kProfileOffsetField = 112;
constexpr std::size_t kProfileSizeField = 116;
constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED'

std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    ByteReader reader(bytes);
    reader.skip(at);
    return reader.u32();
}

}  // namespace

std::vector<std::uint8_t> embedded_bmp_profile(std::span<const std::uint8_t> file) {
    // This size check keeps every u32_at read, which ends at most at byte 120 of the 124-byte
    // header, inside the span.
    if (file.size() < kFileHeaderBytes + kV5HeaderBytes) return {};
    const auto header = file.subspan(kFileHeaderBytes);
    if (u32_at(header, 0) != kV5HeaderBytes || u32_at(header, kColourSpaceField) != kProfileEmbedded) return {};
    const std::uint64_t offset = std::uint64_t{u32_at(header, kProfileOffsetField)};
    const std::uint64_t size = std::uint64_t{u32_at(header, kProfileSizeField)};
    // The offset counts from the start of the info header, not the file. Comparing size with
    // header.size() - offset cannot overflow: offset 124 with size 3000 in a 2000-byte span is
    // refused.
    if (size == 0 || offset > header.size() || size > header.size() - offset) return {};
    const auto profile = header.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    return {profile.begin(), profile.end()};
}

}  // namespace vardelo
