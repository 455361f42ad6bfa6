#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "image/bmp_reader.h"
#include "image/image_errors.h"
#include "image/jpeg_codec.h"
#include "image/jpeg_compressor.h"
#include "support/hostile_files.h"
#include "support/image_fixtures.h"
#include "support/temp_folder.h"

namespace vardelo {
namespace {

using testing::ForgedJpeg;
using testing::forged_jpeg;
using Bytes = std::vector<std::uint8_t>;

// Counts what the decoder delivers and keeps the first row.
class CountingSink final : public DecodedRowSink {
public:
    explicit CountingSink(std::uint64_t held_per_pixel = 0) : held_per_pixel_(held_per_pixel) {}
    void start(DecodedFrame& frame) override {
        ++starts;
        width = frame.width;
        height = frame.height;
        pixel_bytes = Bitmap::bytes_per_pixel_of(frame.format);
    }
    void row(const std::uint8_t* pixels) override {
        if (rows++ == 0) first_row.assign(pixels, pixels + pixel_bytes * static_cast<std::size_t>(width));
    }
    std::uint64_t bytes_held(const DecodedFrame& frame) const override {
        return static_cast<std::uint64_t>(frame.width) * static_cast<std::uint64_t>(frame.height) * held_per_pixel_;
    }

    int starts = 0;
    int rows = 0;
    int width = 0;
    int height = 0;
    std::size_t pixel_bytes = 3;
    Bytes first_row;

private:
    std::uint64_t held_per_pixel_;
};

enum class Outcome { Decoded, TooLarge, Malformed };

const char* name_of(Outcome outcome) {
    switch (outcome) {
        case Outcome::Decoded: return "decoded";
        case Outcome::TooLarge: return "too large";
        case Outcome::Malformed: return "malformed";
    }
    return "?";
}

class DecodeBudgetTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = folder_.file(name);
        testing::write_bytes(path, bytes);
        return path;
    }

    Outcome decode(const std::string& path, const JpegDecodeOptions& options, CountingSink& sink) {
        try {
            decode_jpeg(path, options, sink);
            return Outcome::Decoded;
        } catch (const ImageTooLarge&) {
            return Outcome::TooLarge;
        } catch (const MalformedImage&) {
            return Outcome::Malformed;
        }
    }

    testing::TempFolder folder_;
};

JpegDecodeOptions options_with(bool palette, DecodeLimits limits = {}) {
    JpegDecodeOptions options{JpegDecodeMode::Accurate, palette};
    options.limits = limits;
    return options;
}

// The files that cost seconds and gigabytes are refused from their headers,
// before the sink is told of an image, in the conversion's mode and the
// palette screen's, and with the preview's settings.
TEST_F(DecodeBudgetTest, ForgedGiantsAreRefusedBeforeAnyPixelBuffer) {
    const struct {
        const char* name;
        ForgedJpeg recipe;
    } cases[] = {
        {"gray baseline 32768 x 32768 in 4 KB", {32768, 32768, 1, false, 4000, 0}},
        {"colour progressive 32768 x 32768 in 5.6 KB", {32768, 32768, 3, true, 5500, 0}},
        {"gray progressive 14336 x 14336 with 999 empty scans", {14336, 14336, 1, true, 4000, 999}},
    };
    const JpegDecodeOptions modes[] = {options_with(false), options_with(true),
                                       JpegDecodeOptions{JpegDecodeMode::Fast, true}};
    for (const auto& c : cases) {
        const std::string path = write("giant.jpg", forged_jpeg(c.recipe));
        for (const JpegDecodeOptions& options : modes) {
            CountingSink sink(3);
            EXPECT_EQ(name_of(decode(path, options, sink)), name_of(Outcome::TooLarge)) << c.name;
            EXPECT_EQ(sink.starts, 0) << c.name << ": the sink was started";
        }
    }
}

// A file needs a least number of bytes for the blocks it claims: two bits a
// block sequential, one progressive. Just enough data decodes as a flat image;
// too little is refused.
TEST_F(DecodeBudgetTest, AFileMustHoldTheFewestBitsItsBlocksCanTake) {
    // 1024 x 1024 grayscale: 16384 blocks, 4096 bytes sequential, 2048 progressive.
    const struct {
        bool progressive;
        std::size_t entropy_bytes;
        Outcome want;
    } cases[] = {
        {false, 4096, Outcome::Decoded},
        {false, 3000, Outcome::TooLarge},
        {true, 2048, Outcome::Decoded},
        {true, 1500, Outcome::TooLarge},
    };
    for (const auto& c : cases) {
        const std::string path = write("flat.jpg", forged_jpeg({1024, 1024, 1, c.progressive, c.entropy_bytes, 0}));
        CountingSink sink;
        const std::string label = std::string(c.progressive ? "progressive" : "sequential") + " with " +
                                  std::to_string(c.entropy_bytes) + " bytes";
        ASSERT_EQ(name_of(decode(path, options_with(false), sink)), name_of(c.want)) << label;
        if (c.want != Outcome::Decoded) continue;
        EXPECT_EQ(sink.rows, 1024) << label;
        ASSERT_EQ(sink.first_row.size(), 3u * 1024) << label;
        EXPECT_TRUE(std::all_of(sink.first_row.begin(), sink.first_row.end(),
                                [&](std::uint8_t v) { return v == sink.first_row[0]; }))
            << label << ": a flat image decoded with different pixels";
    }
}

// A flat grayscale image, arithmetic-coded by libjpeg.
Bytes flat_arithmetic_jpeg(int width, int height) {
    JpegCompressor compressor;
    jpeg_compress_struct& info = compressor.info();
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    compressor.set_defaults();
    info.arith_code = TRUE;
    compressor.start(true);
    Bytes row(static_cast<std::size_t>(width), 140);
    for (int y = 0; y < height; ++y) compressor.write_scanline(row.data());
    compressor.finish();
    return compressor.destination().take();
}

// Arithmetic coding spends a fraction of a bit on a flat block, so its floor
// is one bit for every eight blocks: a small flat image passes, a large one
// coded in less is refused.
TEST_F(DecodeBudgetTest, ArithmeticCodedFilesHoldABitForEveryEightBlocks) {
    const Bytes small = flat_arithmetic_jpeg(256, 256);
    const Bytes large = flat_arithmetic_jpeg(2048, 2048);
    ASSERT_GE(small.size() * 64, 32u * 32) << "the small fixture is below the floor";
    ASSERT_LT(large.size() * 64, 256u * 256) << "the large fixture is above the floor";
    CountingSink small_sink;
    EXPECT_EQ(name_of(decode(write("small.jpg", small), options_with(false), small_sink)), name_of(Outcome::Decoded));
    EXPECT_EQ(small_sink.rows, 256);
    CountingSink large_sink;
    EXPECT_EQ(name_of(decode(write("large.jpg", large), options_with(false), large_sink)), name_of(Outcome::TooLarge))
        << large.size() << " bytes for 2048 x 2048";
    EXPECT_EQ(large_sink.starts, 0);
}

// Scans are counted by the blocks they pass over: the same file passes under a
// limit above its visits and is refused under one below them, before the sink
// starts.
TEST_F(DecodeBudgetTest, ScansAreBoundedByTheBlocksTheyVisit) {
    // 512 x 512 grayscale: 4096 blocks; the DC scan and 20 AC scans visit 86016.
    const std::string path = write("scans.jpg", forged_jpeg({512, 512, 1, true, 600, 20}));
    const struct {
        std::uint64_t visits;
        Outcome want;
    } cases[] = {{86016, Outcome::Decoded}, {86015, Outcome::TooLarge}, {4096 * 5, Outcome::TooLarge}};
    for (const auto& c : cases) {
        CountingSink sink;
        EXPECT_EQ(name_of(decode(path, options_with(false, {kDecodeMemoryBudget, c.visits}), sink)),
                  name_of(c.want))
            << "limit " << c.visits;
        EXPECT_EQ(sink.starts, c.want == Outcome::Decoded ? 1 : 0) << "limit " << c.visits;
    }
}

// What counts against the memory budget: the coefficients of a progressive
// file, the whole-image buffer of two-pass quantisation for a palette screen,
// and what the sink says it keeps. A baseline file without these passes the
// same budget.
TEST_F(DecodeBudgetTest, MemoryBudgetCountsCoefficientsQuantiserAndSink) {
    // 1024 x 1024 colour: 24576 blocks, 3 MiB of coefficients, 3 MiB of RGB.
    const std::string baseline = write("baseline.jpg", forged_jpeg({1024, 1024, 3, false, 6144, 0}));
    const std::string progressive = write("progressive.jpg", forged_jpeg({1024, 1024, 3, true, 3072, 0}));
    const DecodeLimits two_mib{std::uint64_t{2} << 20, kMaxScanBlockVisits};
    const struct {
        const char* name;
        const std::string& path;
        bool palette;
        std::uint64_t sink_bytes_per_pixel;
        Outcome want;
    } cases[] = {
        {"baseline", baseline, false, 0, Outcome::Decoded},
        {"progressive", progressive, false, 0, Outcome::TooLarge},
        {"baseline on a palette screen", baseline, true, 0, Outcome::TooLarge},
        {"baseline into a full-size bitmap", baseline, false, 3, Outcome::TooLarge},
    };
    for (const auto& c : cases) {
        CountingSink sink(c.sink_bytes_per_pixel);
        EXPECT_EQ(name_of(decode(c.path, options_with(c.palette, two_mib), sink)), name_of(c.want)) << c.name;
        EXPECT_EQ(sink.starts, c.want == Outcome::Decoded ? 1 : 0) << c.name;
        CountingSink unlimited(c.sink_bytes_per_pixel);
        EXPECT_EQ(name_of(decode(c.path, options_with(c.palette), unlimited)), name_of(Outcome::Decoded))
            << c.name << " under the real budget";
    }
}

// Real photographs that end early still decode whole, the library filling in
// what is missing, however much of them is gone short of almost all.
TEST_F(DecodeBudgetTest, RealPhotosCutShortStillDecode) {
    const std::string samples = testing::testdata_folder();
    if (samples.empty()) GTEST_SKIP() << "third-party samples not found; see SOURCES.md";
    const std::string photos[] = {samples + "/photos/olympus_e-p3_4032x3024.jpg",
                                  samples + "/jpeg-odd/progressive/progressive3.jpg"};
    for (const std::string& photo : photos) {
        if (!std::filesystem::exists(photo)) {
            ADD_FAILURE() << "missing sample " << photo;
            continue;
        }
        const Bytes whole = testing::read_bytes(photo);
        for (const std::size_t percent : {60, 20, 5}) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * percent / 100));
            const std::string path = write("cut.jpg", cut);
            CountingSink sink;
            EXPECT_EQ(name_of(decode(path, options_with(false), sink)), name_of(Outcome::Decoded))
                << photo << " cut to " << percent << "%";
            EXPECT_EQ(sink.rows, sink.height) << photo << " cut to " << percent << "%";
        }
    }
}

// An RLE stream earns at most 128 pixels a byte beyond a free canvas of 16 Mi
// pixels; the bitmap whose first code ends it, claiming a gigapixel, is refused.
TEST(BmpBudgetTest, RleStreamsEarnTheirPixelsByTheByte) {
    constexpr std::size_t kHeaderBytes = 14 + 40 + 1024;
    const struct {
        int width;
        int height;
        std::size_t file_bytes;
        bool refused;
    } cases[] = {
        {32768, 32768, std::size_t{1} << 20, true},
        {4096, 4096, kHeaderBytes + 2, false},          // within the free canvas
        {8192, 4096, kHeaderBytes + 262144, false},     // 32 Mi pixels from 256 KiB
        {8192, 4096, kHeaderBytes + 262143, true},
    };
    for (const auto& c : cases) {
        const Bytes file = testing::forged_rle8_bmp(c.width, c.height, c.file_bytes);
        const std::string label = std::to_string(c.width) + " x " + std::to_string(c.height) + " from " +
                                  std::to_string(c.file_bytes) + " bytes";
        if (c.refused) {
            EXPECT_THROW(decode_bmp(file), ImageTooLarge) << label;
        } else {
            const Bitmap bitmap = decode_bmp(file);
            EXPECT_EQ(bitmap.width, c.width) << label;
            EXPECT_EQ(bitmap.height, c.height) << label;
        }
    }
}

// The file, the bitmap and what the caller keeps per pixel count against the
// budget; the preview's 24-bit copy can tip an image over it.
TEST(BmpBudgetTest, MemoryBudgetCountsFileBitmapAndCallersCopy) {
    const Bitmap image = testing::make_rgb_image(100, 100, [](int x, int y) {
        return Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7};
    });
    const Bytes file = testing::bmp_file_bytes(image);
    const std::uint64_t file_and_bitmap = file.size() + 100 * 100 * 3;
    const DecodeLimits exact{file_and_bitmap, kMaxScanBlockVisits};
    EXPECT_EQ(decode_bmp(file, 0, exact).width, 100);
    EXPECT_THROW(decode_bmp(file, 3, exact), ImageTooLarge);
    EXPECT_THROW(decode_bmp(file, 0, DecodeLimits{file_and_bitmap - 1, kMaxScanBlockVisits}), ImageTooLarge);

    testing::TempFolder folder;
    testing::write_bytes(folder.file("big.bmp"), file);
    EXPECT_THROW(load_bmp(folder.file("big.bmp"), 0, DecodeLimits{file.size() - 1, kMaxScanBlockVisits}),
                 ImageTooLarge)
        << "a file larger than the budget is refused before it is read";
}

}  // namespace
}  // namespace vardelo
