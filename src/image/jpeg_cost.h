#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace vardelo {

// What a JPEG file's header says its decoding will cost, read before any pixel
// buffer exists, so that a forged header is refused before the cost is paid.

// The fewest bits that a Huffman-coded file can spend on each 8 x 8 block of
// each component. A sequential file codes every block as a DC difference and
// at least one AC symbol (the end of block), each a Huffman code of one bit at
// the shortest. A progressive file must send every block's DC difference in
// its first DC scan, one bit at the shortest, while its AC scans can skip
// whole runs of blocks with one code.
inline constexpr std::uint64_t kMinSequentialBitsPerBlock = 2;
inline constexpr std::uint64_t kMinProgressiveBitsPerBlock = 1;

// An arithmetic coder adapts to a flat image until a block costs a small
// fraction of a bit, so no count of bits is a true floor there. Photographs
// still take tens of bits a block; one bit for every eight blocks lets a file
// cut down to a thousandth of a photograph through and stops a few kilobytes
// from claiming more than a few megapixels.
inline constexpr std::uint64_t kArithmeticBlocksPerBit = 8;

// Throws ImageTooLarge when the frame has more blocks than file_bytes can
// code at the fewest bits a block can take: the file cannot hold the image it
// claims, and decoding it would only make the library invent the missing part
// at the full cost of the claimed size. A real photograph spends 50 to 200 bits
// on a block, so one cut short still passes unless almost all of it is gone.
// Valid after jpeg_read_header.
void check_jpeg_data_can_fill(const jpeg_decompress_struct& info, std::uint64_t file_bytes);

// The bytes that the library will allocate for the whole image once
// jpeg_start_decompress runs with the parameters set in info: the
// coefficients of every block when the file has more than one scan, the
// colour-converted copy that two-pass quantisation keeps, and the strip
// buffers of the colour conversion and upsampling. Valid after
// jpeg_read_header and after the decoding parameters have been set.
std::uint64_t jpeg_library_memory(const jpeg_decompress_struct& info);

}  // namespace vardelo
