/*
 * Checks how sources look after decoding: the stored orientation, the ICC colour profiles in JPEG
 * APP2 segments and in V5 bitmaps, and grayscale data. Fixture JPEGs and bitmaps of flat colours
 * are built in memory, written to a temporary folder and decoded through decode_reduced_jpeg,
 * decode_reduced_bmp and the fast preview decoder. The expected sRGB values come from little CMS.
 * Broken or mismatched profiles must give exactly the untagged pixels. A final test drops one
 * orientated sample through drop_event and checks the row's cells, the written copy and the
 * preview.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/drop_event.h"
#include "batch/source_decoding.h"
#include "batch_fixture.h"
#include "image/jpeg_codec.h"
#include "support/icc_fixtures.h"
#include "support/jpeg_fixtures.h"
#include "support/temp_folder.h"

namespace vardelo {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::AppSegment;
using testing::FixtureJpeg;
using testing::IccBytes;

// ---------------------------------------------------------------------------
// Orientation: one picture stored in each of the eight ways

std::string orientation_sample(int n) {
    // An empty string means the shared samples are missing, and callers skip on it.
    const std::string data = testing::testdata_folder();
    if (data.empty()) return "";
    return data + "/jpeg-odd/orientation/Landscape_" + std::to_string(n) + ".jpg";
}

// Fraction of channel samples, not pixels, that differ by more than levels. Both bitmaps must have
// the same size, which the callers assert first.
double share_differing_by_more_than(const Bitmap& a, const Bitmap& b, int levels) {
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) differing += std::abs(a.pixels[i] - b.pixels[i]) > levels;
    return static_cast<double>(differing) / static_cast<double>(a.pixels.size());
}

int largest_difference(const Bitmap& a, const Bitmap& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) largest = std::max(largest, std::abs(a.pixels[i] - b.pixels[i]));
    return largest;
}

double mean_difference(const Bitmap& a, const Bitmap& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(a.pixels[i] - b.pixels[i]);
    return sum / static_cast<double>(a.pixels.size());
}

TEST(SourceOrientation, EveryStoredWayGivesTheSameUprightCopy) {
    if (orientation_sample(1).empty()) GTEST_SKIP() << "the shared samples are not there";
    // Every stored way is reduced to the same 180x120 target as the unrotated Landscape_1.
    const TargetSize target{180, 120};
    const Bitmap reference = decode_reduced_jpeg(orientation_sample(1), target, false);
    ASSERT_EQ(reference.width, 180);
    ASSERT_EQ(reference.height, 120);
    // Runs through the nine sample files numbered 0 to 8.
    for (int n = 0; n <= 8; ++n) {
        SCOPED_TRACE("Landscape_" + std::to_string(n));
        // The probe reports the upright size, 1800x1200, for every file.
        EXPECT_EQ(probe_jpeg(orientation_sample(n)), (ImageSize{1800, 1200}));
        const Bitmap copy = decode_reduced_jpeg(orientation_sample(n), target, false);
        ASSERT_EQ(copy.width, reference.width);
        ASSERT_EQ(copy.height, reference.height);
        // The files were compressed separately and each carries its own number
        // in a small label, so a few channels differ widely; a copy turned the
        // wrong way differs by about 70 levels on average.
        EXPECT_LE(mean_difference(copy, reference), 2.0);
        // At most 3% of channels may differ by more than 8 levels, which leaves room for the
        // differing labels.
        EXPECT_LE(share_differing_by_more_than(copy, reference, 8), 0.03);
        // The fast preview decoder must turn the image upright too.
        const Bitmap preview = decode_jpeg_to_bitmap(orientation_sample(n), {JpegDecodeMode::Fast, false});
        EXPECT_EQ(preview.width, 1800);
        EXPECT_EQ(preview.height, 1200);
    }
}

// ---------------------------------------------------------------------------
// Colour: flat patches tagged with a profile

struct Tagged {
    const char* what;
    // Profile the case is tagged with; tagged_flat_jpeg itself uses only the bodies it is given.
    IccBytes profile;
    std::vector<std::uint8_t> colour;  // RGB, or CMYK inks with 0 = no ink
    bool adobe_inverted = false;       // CMYK stored inverted, as Adobe applications write it
    // Number of APP2 segments the profile is split over.
    int chunks = 1;
};

Bytes tagged_flat_jpeg(const Tagged& tagged, const std::vector<std::vector<std::uint8_t>>& bodies) {
    // Four colour values mean CMYK inks; three mean RGB.
    const bool cmyk = tagged.colour.size() == 4;
    std::vector<std::uint8_t> stored = tagged.colour;
    if (tagged.adobe_inverted) {
        // Inverted storage writes 255 - ink, so an ink of 200 is stored as 55.
        for (auto& sample : stored) sample = static_cast<std::uint8_t>(255 - sample);
    }
    FixtureJpeg fixture = testing::flat_jpeg(24, 16, cmyk ? JCS_CMYK : JCS_RGB, stored);
    fixture.stored_as_rgb = !cmyk;
    fixture.adobe_marker = tagged.adobe_inverted;
    // Each body becomes one APP2 segment in the order given, which lets tests drop, repeat or
    // damage chunks.
    for (const auto& body : bodies) fixture.segments.push_back(AppSegment{JPEG_APP0 + 2, body});
    return make_jpeg(fixture);
}

void expect_every_pixel_near(const Bitmap& image, std::array<std::uint8_t, 3> want) {
    ASSERT_FALSE(image.empty());
    ASSERT_EQ(image.format, Bitmap::Format::Rgb24);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // Allows one level of difference per channel and stops at the first sample that is further
        // off.
        ASSERT_LE(std::abs(image.pixels[i] - want[i % 3]), 1)
            << "channel " << i % 3 << " of pixel " << i / 3 << ": have " << int{image.pixels[i]} << ", want "
            << int{want[i % 3]};
    }
}

TEST(SourceColour, ATaggedFlatColourBecomesLittleCmsOwnSrgbValue) {
    const testing::TempFolder folder;
    const std::vector<Tagged> cases = {
        {"Display P3", testing::display_p3_profile(), {40, 200, 90}},
        {"Display P3 over three chunks", testing::display_p3_profile(), {230, 30, 60}, false, 3},
        {"Adobe RGB", testing::adobe_rgb_profile(), {40, 200, 90}},
        {"Adobe RGB, deep blue", testing::adobe_rgb_profile(), {10, 20, 180}, false, 2},
        {"CMYK", testing::cmyk_profile(), {30, 120, 200, 20}},
        {"CMYK stored inverted", testing::cmyk_profile(), {200, 10, 60, 40}, true, 4},
    };
    for (const Tagged& tagged : cases) {
        SCOPED_TRACE(tagged.what);
        const std::string path = folder.file("tagged.jpg");
        testing::write_bytes(path, tagged_flat_jpeg(tagged, testing::icc_app2_bodies(tagged.profile, tagged.chunks)));
        // The expected value is what little CMS itself gives for this profile and colour, turned
        // into sRGB.
        const auto want = testing::lcms_srgb_of(tagged.profile, tagged.colour);
        expect_every_pixel_near(decode_reduced_jpeg(path, TargetSize{12, 8}, false), want);
        // The reduced decoder and the fast preview decoder must agree on the converted colour.
        expect_every_pixel_near(decode_jpeg_to_bitmap(path, {JpegDecodeMode::Fast, false}), want);
    }
}

TEST(SourceColour, AnSrgbTagGivesTheUntaggedPixels) {
    const testing::TempFolder folder;
    const Bitmap gradient = testing::make_rgb_image(64, 48, [](int x, int y) {
        // A gradient rather than a flat patch, so any shift in tone from an sRGB tag would show.
        // x*4 reaches 252 and y*5 reaches 235.
        return Rgb{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 5), static_cast<std::uint8_t>(x * y % 256)};
    });
    FixtureJpeg fixture;
    fixture.width = gradient.width;
    fixture.height = gradient.height;
    fixture.samples = gradient.pixels;
    const std::string untagged = folder.file("untagged.jpg");
    testing::write_bytes(untagged, make_jpeg(fixture));
    // The same pixels are written again with an sRGB profile split over two chunks.
    for (const auto& body : testing::icc_app2_bodies(testing::srgb_profile(), 2)) {
        fixture.segments.push_back(AppSegment{JPEG_APP0 + 2, body});
    }
    const std::string tagged = folder.file("tagged.jpg");
    testing::write_bytes(tagged, make_jpeg(fixture));
    const Bitmap want = decode_reduced_jpeg(untagged, TargetSize{40, 30}, false);
    const Bitmap have = decode_reduced_jpeg(tagged, TargetSize{40, 30}, false);
    ASSERT_EQ(have.pixels.size(), want.pixels.size());
    // Tagging with sRGB may change no channel by more than one level.
    EXPECT_LE(largest_difference(have, want), 1);
}

// A profile that cannot be put together, or that does not fit the pixels, is
// no profile: the result is the untagged one, never a failure.
TEST(SourceColour, ABrokenProfileGivesTheUntaggedResult) {
    const testing::TempFolder folder;
    const IccBytes p3 = testing::display_p3_profile();
    const auto chunks = testing::icc_app2_bodies(p3, 3);
    // Only the first 60 bytes of the profile are kept, which little CMS cannot open.
    IccBytes cut_profile(p3.begin(), p3.begin() + 60);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> colour;
        std::vector<std::vector<std::uint8_t>> bodies;
    };
    // Byte 12 of a chunk body is its sequence number and byte 13 the chunk count, as the APP2 ICC
    // layout places them after its 12-byte identifier.
    const std::vector<Case> cases = {
        {"a chunk missing", {40, 200, 90}, {chunks[0], chunks[2]}},
        {"a chunk repeated", {40, 200, 90}, {chunks[0], chunks[1], chunks[1], chunks[2]}},
        {"counts that disagree", {40, 200, 90}, {chunks[0], chunks[1], [&] { auto c = chunks[2]; c[13] = 4; return c; }()}},
        {"a number past the count", {40, 200, 90}, {chunks[0], chunks[1], [&] { auto c = chunks[2]; c[12] = 5; return c; }()}},
        {"a profile that little CMS refuses", {40, 200, 90}, testing::icc_app2_bodies(cut_profile, 1)},
        {"a CMYK profile on RGB pixels", {40, 200, 90}, testing::icc_app2_bodies(testing::cmyk_profile(), 1)},
        {"an RGB profile on CMYK inks", {30, 120, 200, 20}, testing::icc_app2_bodies(p3, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Tagged tagged{c.what, {}, c.colour};
        const std::string broken = folder.file("broken.jpg");
        const std::string plain = folder.file("plain.jpg");
        testing::write_bytes(broken, tagged_flat_jpeg(tagged, c.bodies));
        testing::write_bytes(plain, tagged_flat_jpeg(tagged, {}));
        const Bitmap want = decode_reduced_jpeg(plain, TargetSize{12, 8}, false);
        const Bitmap have = decode_reduced_jpeg(broken, TargetSize{12, 8}, false);
        // A broken profile must give exactly the untagged pixels, with no tolerance at all.
        EXPECT_EQ(have.pixels, want.pixels);
    }
}

TEST(SourceColour, GrayscaleStaysUntouchedWhateverItsProfile) {
    const testing::TempFolder folder;
    FixtureJpeg fixture = testing::flat_jpeg(16, 16, JCS_GRAYSCALE, {90});
    const std::string plain = folder.file("plain.jpg");
    testing::write_bytes(plain, make_jpeg(fixture));
    // Neither a gray profile nor an RGB one may change grayscale pixels.
    for (const IccBytes& profile : {testing::gray_profile(), testing::display_p3_profile()}) {
        fixture.segments = {AppSegment{JPEG_APP0 + 2, testing::icc_app2_bodies(profile, 1)[0]}};
        const std::string tagged = folder.file("tagged.jpg");
        testing::write_bytes(tagged, make_jpeg(fixture));
        EXPECT_EQ(decode_reduced_jpeg(tagged, TargetSize{8, 8}, false).pixels,
                  decode_reduced_jpeg(plain, TargetSize{8, 8}, false).pixels);
    }
}

// A 24-bit V5 bitmap of one colour whose colour space is `cs_type`, with the
// profile stored after the pixels.
Bytes v5_bitmap(Rgb colour, std::uint32_t cs_type, const IccBytes& profile) {
    const int width = 6, height = 4;
    // Rows are padded to a multiple of four bytes: 6 pixels of 3 bytes give 18, padded to 20.
    const std::uint32_t row_bytes = (3 * width + 3) / 4 * 4;
    // The 14-byte file header plus the 124-byte V5 header put the pixels at offset 138.
    const std::uint32_t pixel_offset = 14 + 124;
    // The profile offset counts from the start of the 124-byte header, not from the file start.
    // Here it is 124 + 20*4 = 204.
    const std::uint32_t profile_offset_in_header = 124 + row_bytes * height;
    Bytes out;
    auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    out.push_back('B');
    out.push_back('M');
    // The file size field counts headers, pixels and the profile bytes.
    put(static_cast<std::uint32_t>(pixel_offset + row_bytes * height + profile.size()), 4);
    put(0, 4);
    put(pixel_offset, 4);
    put(124, 4);
    put(width, 4);
    put(height, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);  // BI_RGB
    put(row_bytes * height, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int i = 0; i < 4; ++i) put(0, 4);  // masks
    put(cs_type, 4);
    for (int i = 0; i < 12; ++i) put(0, 4);  // endpoints and gammas
    put(4, 4);                               // LCS_GM_IMAGES
    // An empty profile gives offset 0 and size 0.
    put(profile.empty() ? 0 : profile_offset_in_header, 4);
    put(static_cast<std::uint32_t>(profile.size()), 4);
    put(0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixels are written in blue, green, red order.
            out.push_back(colour.b);
            out.push_back(colour.g);
            out.push_back(colour.r);
        }
        for (std::uint32_t pad = 3 * width; pad < row_bytes; ++pad) out.push_back(0);
    }
    out.insert(out.end(), profile.begin(), profile.end());
    return out;
}

TEST(SourceColour, AnEmbeddedBitmapProfileIsConvertedAndALinkedOneNeverOpened) {
    const testing::TempFolder folder;
    const Rgb colour{40, 200, 90};
    const IccBytes p3 = testing::display_p3_profile();
    const std::string embedded = folder.file("embedded.bmp");
    // The cs_type given for the embedded case, with the Display P3 profile stored after the
    // pixels, must give little CMS's sRGB value.
    testing::write_bytes(embedded, v5_bitmap(colour, 0x4D424544, p3));
    const auto want = testing::lcms_srgb_of(p3, {colour.r, colour.g, colour.b});
    expect_every_pixel_near(decode_reduced_bmp(embedded, TargetSize{3, 2}), want);

    // A linked profile names a file; the name here is a real profile, which
    // must still not be read.
    const std::string profile_file = folder.file("linked.icc");
    testing::write_bytes(profile_file, p3);
    // For the linked case the profile data is a file name ending in a zero byte.
    IccBytes name(profile_file.begin(), profile_file.end());
    name.push_back(0);
    const std::string linked = folder.file("linked.bmp");
    testing::write_bytes(linked, v5_bitmap(colour, 0x4C494E4B, name));
    // The pixels must come out as stored. Reading the named file, a real P3 profile, would have
    // changed them.
    expect_every_pixel_near(decode_reduced_bmp(linked, TargetSize{3, 2}), {colour.r, colour.g, colour.b});
}

// ---------------------------------------------------------------------------
// Through a whole drop

class AppearanceDropTest : public testing::BatchTest {};

TEST_F(AppearanceDropTest, APortraitPhotoGetsUprightCellsAndAnUprightCopy) {
    const std::string sample = orientation_sample(6);
    if (sample.empty()) GTEST_SKIP() << "the shared samples are not there";
    const std::string source = sources.file("portrait.jpg");
    std::filesystem::copy_file(sample, source);
    // Stops the drop from opening the output folder when it is done.
    host.batch_options.open_folder_after = false;
    drop_event(host, {source});
    ASSERT_EQ(host.rows.size(), 1u);
    EXPECT_EQ(row(0).cell(Cell::Status), host.current_words.done_status);
    EXPECT_EQ(row(0).cell(Cell::Width), "1800");
    EXPECT_EQ(row(0).cell(Cell::Height), "1200");
    EXPECT_EQ(row(0).cell(Cell::TargetWidth), "800");
    // The cells hold the upright size. 1200*800/1800 is 533.3 and the cell shows 533.
    EXPECT_EQ(row(0).cell(Cell::TargetHeight), "533");
    EXPECT_EQ(probe_jpeg(host.run_values.output_folder + "/portrait_800.jpg"), (ImageSize{800, 533}));
    // The preview holds the reduced upright copy.
    EXPECT_EQ(host.preview.width, 800);
    EXPECT_EQ(host.preview.height, 533);
}

}  // namespace
}  // namespace vardelo
