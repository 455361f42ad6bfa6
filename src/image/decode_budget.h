#pragma once

#include <cstdint>
#include <string>

namespace vardelo {

// What decoding one row may hold in memory at its peak: the codec's own
// buffers, the quantiser's, and the bitmaps and rows that our code keeps
// beside them. A 200-megapixel photograph, the largest a camera makes, needs
// at most 1.2 GB of coefficients when it is progressive with full-resolution
// colour and 0.6 GB more when a palette screen makes the library quantise it
// in two passes; 2 GiB holds that with room for the strip buffers. It also
// leaves a desktop of 4 GB usable while a row is decoded, where the former
// 4 GiB ceiling let a 6 KB forged header push it into swap.
inline constexpr std::uint64_t kDecodeMemoryBudget = std::uint64_t{2} << 30;

// The most 8 x 8 blocks that the scans of one JPEG file may pass over in all.
// Each scan visits every block of its components, whether it carries data or
// not, so the number of scans alone does not bound the work: 999 empty scans
// over a 14336 x 14336 image keep a row busy for seconds. An encoder's usual
// progression visits each block five to six times; the largest progressive
// image that the memory budget admits (358 megapixels at full-resolution
// colour, 17 million blocks) takes about 80 million visits, and 2^28 leaves
// room for three times that.
inline constexpr std::uint64_t kMaxScanBlockVisits = std::uint64_t{1} << 28;

// The limits one decode runs under. Tests lower them to reach each refusal
// with a small file; the program always runs with the defaults.
struct DecodeLimits {
    std::uint64_t memory_bytes = kDecodeMemoryBudget;
    std::uint64_t scan_block_visits = kMaxScanBlockVisits;
};

// Throws ImageTooLarge when bytes is over the memory budget of limits; what
// names the decode for the message.
void check_decode_memory(std::uint64_t bytes, const DecodeLimits& limits, const std::string& what);

}  // namespace vardelo
