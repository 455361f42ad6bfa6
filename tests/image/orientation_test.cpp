/*
 * Checks the EXIF orientation reader and the picture turning built on it. exif_block uses put to
 * build small EXIF blocks, so cases can set the byte order, the entry fields and the directory
 * offset. The reader must return the stored value for valid blocks and Upright for every malformed
 * one, and it is run on exact-size heap copies. upright_image is checked in two ways: against
 * reduce_bitmap, where shrinking and then turning must match turning and then shrinking, and
 * against a two-pixel picture whose top-left pixel is known for each of the eight tags.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "image/area_reducer.h"
#include "image/exif_orientation.h"
#include "image/orientation.h"
#include "support/image_fixtures.h"
#include "support/temp_folder.h"

namespace vardelo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An EXIF block whose first directory holds `entries` copies of one entry.
struct ExifEntry {
    // The default tag is the one the reader looks for: the "no orientation tag" case changes only
    // this tag, and the good block, whose value is 6, reads as QuarterClockwise.
    std::uint16_t tag = 0x0112;
    // Type 3 is the SHORT the reader accepts; the LONG case sets 4 and expects Upright.
    std::uint16_t type = 3;
    // Any count other than 1 is rejected, as the "count 2" case shows.
    std::uint32_t count = 1;
    std::uint16_t value = 6;
};

// Appends the low `bytes` bytes of value in the chosen order; 42 over 2 bytes gives 00 2A
// big-endian and 2A 00 little-endian.
void put(Bytes& out, std::uint32_t value, int bytes, bool big_endian) {
    for (int i = 0; i < bytes; ++i) {
        const int shift = big_endian ? 8 * (bytes - 1 - i) : 8 * i;
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// The layout is a 6-byte signature, an 8-byte header, a 2-byte entry count, 12 bytes per entry and
// a 4-byte end link, so one entry makes 32 bytes. Entries always follow the header, so only the
// default offset of 8, counted from the byte-order mark, points at them.
Bytes exif_block(bool big_endian, const std::vector<ExifEntry>& entries, std::uint32_t directory_offset = 8) {
    Bytes out = {'E', 'x', 'i', 'f', 0, 0};
    out.push_back(big_endian ? 'M' : 'I');
    out.push_back(big_endian ? 'M' : 'I');
    put(out, 42, 2, big_endian);
    put(out, directory_offset, 4, big_endian);
    put(out, static_cast<std::uint32_t>(entries.size()), 2, big_endian);
    for (const ExifEntry& entry : entries) {
        put(out, entry.tag, 2, big_endian);
        put(out, entry.type, 2, big_endian);
        put(out, entry.count, 4, big_endian);
        put(out, entry.value, 2, big_endian);  // a SHORT sits at the start of the value field
        put(out, 0, 2, big_endian);
    }
    put(out, 0, 4, big_endian);  // no next directory
    return out;
}

TEST(ExifOrientation, ReadsTheTagInEitherByteOrder) {
    for (const bool big_endian : {false, true}) {
        for (std::uint16_t value = 1; value <= 8; ++value) {
            SCOPED_TRACE((big_endian ? "big-endian, value " : "little-endian, value ") + std::to_string(value));
            // The orientation entry comes second, so it is found only after walking past this one.
            ExifEntry other{.tag = 0x010F, .type = 2, .count = 4, .value = 0};
            ExifEntry orientation{.value = value};
            const Bytes block = exif_block(big_endian, {other, orientation});
            EXPECT_EQ(static_cast<int>(exif_orientation(block)), value);
        }
    }
}

TEST(ExifOrientation, AnythingMalformedIsUpright) {
    const Bytes good = exif_block(false, {ExifEntry{}});
    ASSERT_EQ(exif_orientation(good), Orientation::QuarterClockwise);
    struct Case {
        const char* what;
        Bytes block;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"signature only", {'E', 'x', 'i', 'f', 0, 0}},
        {"wrong signature", [&] { Bytes b = good; b[0] = 'e'; return b; }()},
        {"unknown byte order", [&] { Bytes b = good; b[6] = 'X'; b[7] = 'X'; return b; }()},
        {"wrong magic", [&] { Bytes b = good; b[8] = 43; return b; }()},
        {"directory offset past the end", exif_block(false, {ExifEntry{}}, 4000)},
        {"directory offset at the very end", exif_block(false, {ExifEntry{}}, 0xFFFFFFFF)},
        {"entry cut short", Bytes(good.begin(), good.begin() + 6 + 8 + 2 + 9)},
        {"tag in an entry past the end",
         [] {
             Bytes b = exif_block(false, {ExifEntry{.tag = 0x010F}, ExifEntry{}});
             b[14] = 0xFF;  // the count claims far more entries than the block holds
             // Keeping 32 bytes leaves the first entry whole but only the tag and type of the
             // second, orientation entry; its count and value lie past the end.
             b.resize(6 + 8 + 2 + 12 + 4);
             return b;
         }()},
        {"wrong type (LONG)", exif_block(false, {ExifEntry{.type = 4}})},
        {"count 2", exif_block(true, {ExifEntry{.count = 2}})},
        {"value 0", exif_block(false, {ExifEntry{.value = 0}})},
        {"value 9", exif_block(true, {ExifEntry{.value = 9}})},
        {"value 0xFFFF", exif_block(false, {ExifEntry{.value = 0xFFFF}})},
        {"no orientation tag", exif_block(false, {ExifEntry{.tag = 0x0110}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An exact-size heap copy lets the address sanitizer catch any read past it.
        const auto exact = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(c.block.size(), 1));
        std::copy(c.block.begin(), c.block.end(), exact.get());
        // The view keeps the block's true size, so the empty case passes zero bytes even though
        // the buffer holds one.
        EXPECT_EQ(exif_orientation({exact.get(), c.block.size()}), Orientation::Upright);
    }
}

// Reducing the stored pixels to the exchanged target and then turning them
// gives what reducing the upright picture gives, for every orientation and
// for sizes that do not divide evenly.
TEST(UprightImage, CommutesWithTheReduction) {
    // Odd sides of 37 by 23 keep every reduction uneven, and the channels vary with x, y and x*y,
    // so a wrong turn or mirror changes pixels.
    const Bitmap stored = testing::make_rgb_image(37, 23, [](int x, int y) {
        return Rgb{static_cast<std::uint8_t>(x * 7 % 256), static_cast<std::uint8_t>(y * 11 % 256),
                   static_cast<std::uint8_t>((x * y) % 256)};
    });
    for (int tag = 1; tag <= 8; ++tag) {
        SCOPED_TRACE("orientation " + std::to_string(tag));
        const Orientation orientation = orientation_from_tag(static_cast<unsigned>(tag));
        const Bitmap upright = upright_image(stored, orientation);
        ASSERT_EQ(upright.width, swaps_sides(orientation) ? stored.height : stored.width);
        // Both sides scale by 5/7 with truncation: 37 by 23 gives 26 by 16 for tags 1 to 4, and 23
        // by 37 gives 16 by 26 where the sides swap.
        const int target_width = upright.width * 5 / 7;
        const int target_height = upright.height * 5 / 7;
        const Bitmap want = reduce_bitmap(upright, target_width, target_height);
        const bool swapped = swaps_sides(orientation);
        // The stored picture is reduced to the target with its sides exchanged when the turn swaps
        // them, so after turning it has the target size.
        const Bitmap have = upright_image(
            reduce_bitmap(stored, swapped ? target_height : target_width, swapped ? target_width : target_height),
            orientation);
        EXPECT_EQ(have.width, want.width);
        EXPECT_EQ(have.height, want.height);
        EXPECT_EQ(have.pixels, want.pixels);
    }
}

TEST(UprightImage, QuarterTurnsAndFlipsPlaceTheCornersAsAViewerDoes) {
    // Stored 2 x 1: a red pixel, then a blue one.
    const Bitmap stored = testing::make_rgb_image(2, 1, [](int x, int) { return x == 0 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}; });
    struct Case {
        int tag;
        int width;
        int height;
        Rgb first;  // the top-left pixel seen
    };
    // Tags 2 and 3 put blue first and tag 4 keeps red, since a single row cannot show an up-down
    // flip; of the tags that make a column, 5 and 6 put red on top and 7 and 8 put blue.
    const Case cases[] = {
        {1, 2, 1, {255, 0, 0}}, {2, 2, 1, {0, 0, 255}}, {3, 2, 1, {0, 0, 255}}, {4, 2, 1, {255, 0, 0}},
        {5, 1, 2, {255, 0, 0}}, {6, 1, 2, {255, 0, 0}}, {7, 1, 2, {0, 0, 255}}, {8, 1, 2, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.tag));
        const Bitmap seen = upright_image(stored, orientation_from_tag(static_cast<unsigned>(c.tag)));
        ASSERT_EQ(seen.width, c.width);
        ASSERT_EQ(seen.height, c.height);
        // The first three bytes are the top-left pixel's channels, read as one Rgb.
        EXPECT_EQ((Rgb{seen.pixels[0], seen.pixels[1], seen.pixels[2]}), c.first);
    }
}

}  // namespace
}  // namespace vardelo
