/*
 * Tests for the BMP decoder, through decode_bmp on bytes in memory and load_bmp on files. The
 * inputs come from three places: the bmpsuite folders of good (g), questionable (q) and bad (b)
 * files, small files built by InfoBmp and ByteWriter, and the libjpeg sample folder. Tests that
 * need a data folder skip when it is absent. outcome_of classifies each decode by the error type
 * it throws. Pixels are compared after expansion to RGB. Sweeps over truncated and corrupted
 * copies require every variant either to decode or to be refused with one of the declared errors.
 */
#include "image/bmp_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "image/image_errors.h"

namespace vardelo {

// Found by argument-dependent lookup when a test prints an Rgb.
static std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
    // The channels are widened with int{} because a uint8_t would print as a character.
    return out << "(" << int{colour.r} << ", " << int{colour.g} << ", " << int{colour.b} << ")";
}

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

const fs::path kTestData = VARDELO_TESTDATA_DIR;
const fs::path kBmpSuite = kTestData / "bmpsuite";
const fs::path kLibjpeg = kTestData / "libjpeg";

// ---- Outcomes ----

enum class Outcome { Decodes, Malformed, TooLarge, FileError };

// Tests compare these strings rather than the enum values, so a mismatch prints readable names.
// The final return covers values outside the enumerators.
std::string to_string(Outcome outcome) {
    switch (outcome) {
    case Outcome::Decodes:
        return "decodes";
    case Outcome::Malformed:
        return "MalformedImage";
    case Outcome::TooLarge:
        return "ImageTooLarge";
    case Outcome::FileError:
        return "FileError";
    }
    return "?";
}

// Runs a decode and names how it ended. Any exception other than the three
// error types escapes and fails the test.
template <typename Decode>
Outcome outcome_of(Decode decode) {
    // Only the three decoder error types are caught. Anything else, such as std::bad_alloc, leaves
    // the test as a failure.
    try {
        decode();
        return Outcome::Decodes;
    } catch (const MalformedImage&) {
        return Outcome::Malformed;
    } catch (const ImageTooLarge&) {
        return Outcome::TooLarge;
    } catch (const FileError&) {
        return Outcome::FileError;
    }
}

Outcome decode_outcome(const Bytes& file) {
    return outcome_of([&] { decode_bmp(file); });
}

// This is used only to add the decoder's message to a failure. "(no error)" marks input that
// decoded.
std::string error_text(const Bytes& file) {
    try {
        decode_bmp(file);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

// ---- Comparing pixels ----

Rgb rgb_at(const Bitmap& bitmap, int x, int y) {
    // The whole row is expanded to RGB on each call, whatever the bitmap's format. Three bytes are
    // then picked at 3*x, so both indexed and RGB bitmaps work.
    Bytes row(3 * static_cast<std::size_t>(bitmap.width));
    expand_row_to_rgb(bitmap, y, row);
    const auto i = 3 * static_cast<std::size_t>(x);
    return {row[i], row[i + 1], row[i + 2]};
}

std::string rgb_text(const Bitmap& bitmap, int x, int y) {
    std::ostringstream text;
    text << rgb_at(bitmap, x, y);
    return text.str();
}

// Empty when both show the same picture; otherwise where and how they differ.
std::string rgb_difference(const Bitmap& have, const Bitmap& want) {
    // The size is checked first, because pixel offsets only line up between bitmaps of the same
    // size.
    if (have.width != want.width || have.height != want.height) {
        return "size " + std::to_string(have.width) + "x" + std::to_string(have.height) + ", want " +
               std::to_string(want.width) + "x" + std::to_string(want.height);
    }
    // Both sides are converted to Rgb24, so an Indexed8 file and an RGB file showing the same
    // picture compare equal.
    const Bitmap a = to_rgb24(have);
    const Bitmap b = to_rgb24(want);
    const auto mismatch = std::mismatch(a.pixels.begin(), a.pixels.end(), b.pixels.begin());
    if (mismatch.first == a.pixels.end()) return "";
    // The first differing byte, divided by 3, gives the pixel index. In a 127-wide image, byte 400
    // is pixel 133, which is (6, 1).
    const auto pixel = static_cast<int>((mismatch.first - a.pixels.begin()) / 3);
    const int x = pixel % a.width;
    const int y = pixel / a.width;
    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + rgb_text(a, x, y) +
           ", want " + rgb_text(b, x, y);
}

std::vector<Rgb> all_pixels(const Bitmap& bitmap) {
    std::vector<Rgb> pixels;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) pixels.push_back(rgb_at(bitmap, x, y));
    }
    return pixels;
}

// Palette indices of an Indexed8 bitmap, top row first, one string a row.
std::vector<std::string> index_rows(const Bitmap& bitmap) {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.height; ++y) {
        std::string row;
        // An Indexed8 row holds one index per byte. The indices are joined with single spaces to
        // match the expected strings in the tables.
        for (const std::uint8_t index : bitmap.row(y)) {
            row += (row.empty() ? "" : " ") + std::to_string(index);
        }
        rows.push_back(row);
    }
    return rows;
}

// ---- Files ----

Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> files_in(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == extension) files.push_back(entry.path());
    }
    // The files are sorted because directory_iterator gives no fixed order. Sorting keeps the
    // checks and their messages in a stable order.
    std::sort(files.begin(), files.end());
    return files;
}

// A private folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the XXXXXX in place, so it is given the string's own writable buffer.
        std::string name = (fs::temp_directory_path() / "vardelo-bmp-XXXXXX").string();
        if (!::mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
        path_ = name;
    }
    ~TempFolder() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // Copying is deleted so that two objects never remove the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void put_u32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    // The value is stored little-endian at the given offset. at() throws if the four bytes fall
    // outside the buffer.
    for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> 8 * i);
}

// ---- Handmade files ----

class ByteWriter {
public:
    // Each writer appends little-endian values, the byte order BMP headers use. The methods return
    // the writer so calls can chain.
    ByteWriter& u8(std::uint8_t value) {
        bytes.push_back(value);
        return *this;
    }
    ByteWriter& u16(std::uint16_t value) {
        return u8(value & 0xFF).u8(static_cast<std::uint8_t>(value >> 8));
    }
    ByteWriter& u32(std::uint32_t value) {
        return u16(value & 0xFFFF).u16(static_cast<std::uint16_t>(value >> 16));
    }
    ByteWriter& append(const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    Bytes bytes;
};

// These are the values of the BMP header's compression field.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitFields = 3;
constexpr std::uint32_t kBiJpeg = 4;
constexpr std::uint32_t kBiPng = 5;

// A file with a 40-byte header; the masks, if any, follow it, then the palette
// (0xRRGGBB entries) and the pixels.
struct InfoBmp {
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bits = 24;
    std::uint32_t compression = kBiRgb;
    std::vector<std::uint32_t> masks;
    std::vector<std::uint32_t> palette;
    Bytes pixels;
    std::optional<std::uint32_t> pixel_offset;  // the natural one when not set
    std::uint16_t planes = 1;
    std::uint32_t header_size = 40;
    char magic[3] = "BM";

    // The natural pixel offset is the 14-byte file header, plus the 40-byte info header, plus 4
    // bytes per mask and per palette entry. An 8-bit file with two palette entries gives 14 + 40 +
    // 8 = 62. The file size field always uses this natural offset, even when pixel_offset
    // overrides the offset written.
    Bytes bytes() const {
        const auto natural = static_cast<std::uint32_t>(14 + 40 + 4 * masks.size() + 4 * palette.size());
        ByteWriter out;
        out.u8(static_cast<std::uint8_t>(magic[0])).u8(static_cast<std::uint8_t>(magic[1]));
        out.u32(static_cast<std::uint32_t>(natural + pixels.size()))
            .u32(0)
            .u32(pixel_offset.value_or(natural));
        // Exactly 40 header bytes follow, whatever header_size says, so changing header_size only
        // breaks the agreement between the field and the layout. A negative height is cast keeping
        // its two's complement bits, which is how a top-down file is written.
        out.u32(header_size).u32(static_cast<std::uint32_t>(width)).u32(static_cast<std::uint32_t>(height));
        out.u16(planes).u16(bits).u32(compression).u32(static_cast<std::uint32_t>(pixels.size()));
        // The resolution fields are fixed. The colours-used field is the palette size, and the
        // important-colours field is 0.
        out.u32(2835).u32(2835).u32(static_cast<std::uint32_t>(palette.size())).u32(0);
        for (const std::uint32_t mask : masks) out.u32(mask);
        for (const std::uint32_t colour : palette) out.u32(colour);
        return out.append(pixels).bytes;
    }
};

// An 8-bit RLE or 4-bit RLE file with a grey ramp palette: index i is (i, i, i).
Bytes rle_bmp(int bits, int width, int height, const Bytes& stream) {
    InfoBmp bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.bits = static_cast<std::uint16_t>(bits);
    bmp.compression = bits == 8 ? kBiRle8 : kBiRle4;
    // The palette has 16 entries of i * 0x010101, so entry i is (i, i, i). That covers every 4-bit
    // index. Since index_rows reads raw indices, 8-bit streams may use larger indices.
    for (std::uint32_t i = 0; i < 16; ++i) bmp.palette.push_back(i * 0x010101);
    bmp.pixels = stream;
    return bmp.bytes();
}

class BmpSuiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp marks the test skipped, and its body does not run.
        if (!fs::is_directory(kBmpSuite)) GTEST_SKIP() << "test data folder " << kBmpSuite << " is absent";
    }
    static Bitmap load(const std::string& name) { return load_bmp((kBmpSuite / name).string()); }
};

// ---- bmpsuite: good files ----

TEST_F(BmpSuiteTest, EveryGoodFileDecodesToItsSizeAndFormat) {
    struct Expected {
        int width;
        int height;
        Bitmap::Format format;
    };
    constexpr auto kIndexed = Bitmap::Format::Indexed8;
    constexpr auto kRgb = Bitmap::Format::Rgb24;
    // Every palette file, including the 1-bit and 4-bit ones, comes out as Indexed8. Every 16, 24
    // and 32-bit file comes out as Rgb24, even the ones that also carry a palette (rgb16-565pal,
    // rgb24pal).
    const std::map<std::string, Expected> expected = {
        {"pal1.bmp", {127, 64, kIndexed}},        {"pal1bg.bmp", {127, 64, kIndexed}},
        {"pal1wb.bmp", {127, 64, kIndexed}},      {"pal4.bmp", {127, 64, kIndexed}},
        {"pal4gs.bmp", {127, 64, kIndexed}},      {"pal4rle.bmp", {127, 64, kIndexed}},
        {"pal8-0.bmp", {127, 64, kIndexed}},      {"pal8.bmp", {127, 64, kIndexed}},
        {"pal8gs.bmp", {127, 64, kIndexed}},      {"pal8nonsquare.bmp", {127, 32, kIndexed}},
        {"pal8os2.bmp", {127, 64, kIndexed}},     {"pal8rle.bmp", {127, 64, kIndexed}},
        {"pal8topdown.bmp", {127, 64, kIndexed}}, {"pal8v4.bmp", {127, 64, kIndexed}},
        {"pal8v5.bmp", {127, 64, kIndexed}},      {"pal8w124.bmp", {124, 61, kIndexed}},
        {"pal8w125.bmp", {125, 62, kIndexed}},    {"pal8w126.bmp", {126, 63, kIndexed}},
        {"rgb16-565.bmp", {127, 64, kRgb}},       {"rgb16-565pal.bmp", {127, 64, kRgb}},
        {"rgb16.bmp", {127, 64, kRgb}},           {"rgb16bfdef.bmp", {127, 64, kRgb}},
        {"rgb24.bmp", {127, 64, kRgb}},           {"rgb24pal.bmp", {127, 64, kRgb}},
        {"rgb32.bmp", {127, 64, kRgb}},           {"rgb32bf.bmp", {127, 64, kRgb}},
        {"rgb32bfdef.bmp", {127, 64, kRgb}},
    };
    const auto files = files_in(kBmpSuite / "g", ".bmp");
    // Checking the count catches a file missing from the folder. The assertion inside the loop
    // catches a file that has no expectation.
    EXPECT_EQ(files.size(), expected.size());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto want = expected.find(file.filename().string());
        ASSERT_NE(want, expected.end()) << "no expectation for this file";
        const Bitmap bitmap = load_bmp(file.string());
        EXPECT_EQ(bitmap.width, want->second.width);
        EXPECT_EQ(bitmap.height, want->second.height);
        EXPECT_EQ(bitmap.format, want->second.format);
        // The pixel buffer must be exactly stride times height, no more and no less.
        EXPECT_EQ(bitmap.pixels.size(), bitmap.stride() * static_cast<std::size_t>(bitmap.height));
    }
}

// Files that store one picture in different ways must decode to the same RGB
// pixels. The first of each group is compared with the others. Questionable
// files (q/) that we accept join the group of the picture they show; alpha is
// not kept, so images with alpha join the plain picture too.
TEST_F(BmpSuiteTest, FilesOfOnePictureDecodeToTheSamePixels) {
    const std::vector<std::vector<std::string>> groups = {
        {"g/pal8.bmp", "g/pal8os2.bmp", "g/pal8rle.bmp", "g/pal8topdown.bmp", "g/pal8v4.bmp", "g/pal8v5.bmp",
         "g/pal8-0.bmp", "q/pal8offs.bmp", "q/pal8os2sp.bmp", "q/pal8os2-hs.bmp", "q/pal8os2-sz.bmp",
         "q/pal8os2v2.bmp", "q/pal8os2v2-16.bmp", "q/pal8os2v2-sz.bmp", "q/pal8os2v2-40sz.bmp",
         "q/pal8oversizepal.bmp"},
        {"g/rgb24.bmp", "g/rgb32.bmp", "g/rgb32bf.bmp", "g/rgb32bfdef.bmp", "g/rgb24pal.bmp",
         "q/rgb24largepal.bmp", "q/rgb24lprof.bmp", "q/rgb24prof.bmp", "q/rgb32h52.bmp", "q/rgb32-xbgr.bmp",
         "q/rgb32fakealpha.bmp"},
        {"g/rgb16.bmp", "g/rgb16bfdef.bmp", "q/rgb16faketrns.bmp"},
        {"g/rgb16-565.bmp", "g/rgb16-565pal.bmp"},
        {"g/pal4.bmp", "g/pal4rle.bmp"},
        {"g/pal1.bmp", "g/pal1wb.bmp"},
        {"q/rgba32-1.bmp", "q/rgba32-2.bmp", "q/rgba32h56.bmp", "q/rgba32abf.bmp"},
    };
    for (const auto& group : groups) {
        // The first file of each group is decoded once as the reference. The others are compared
        // through rgb_difference, so members stored in different formats can still match.
        const Bitmap want = load(group.front());
        for (std::size_t i = 1; i < group.size(); ++i) {
            EXPECT_EQ(rgb_difference(load(group[i]), want), "") << group[i] << " against " << group.front();
        }
    }
}

// Pixels read from bmpsuite's reference renderings (reference/*.png), (0, 0)
// being the top left. They pin row order, channel order and the widening of
// masked fields of 1 to 18 bits.
TEST_F(BmpSuiteTest, KnownPixelsMatchTheReferenceRenderings) {
    struct Case {
        const char* file;
        int x;
        int y;
        Rgb want;
    };
    const Case cases[] = {
        {"g/rgb24.bmp", 0, 0, {255, 0, 0}},
        {"g/rgb24.bmp", 126, 0, {159, 159, 189}},
        {"g/rgb24.bmp", 0, 63, {0, 0, 0}},
        {"g/rgb24.bmp", 20, 10, {215, 165, 165}},
        {"g/rgb24.bmp", 100, 50, {109, 109, 113}},
        {"g/rgb16-565.bmp", 126, 0, {156, 158, 189}},
        {"g/rgb16-565.bmp", 126, 63, {99, 97, 123}},
        {"g/rgb16-565.bmp", 20, 10, {214, 166, 165}},
        {"g/pal4.bmp", 126, 0, {255, 128, 255}},
        {"g/pal4.bmp", 100, 50, {0, 128, 0}},
        {"g/pal8.bmp", 126, 0, {153, 170, 204}},
        {"g/pal8.bmp", 126, 63, {102, 85, 102}},
        {"g/pal1bg.bmp", 0, 0, {64, 255, 64}},
        {"g/pal1bg.bmp", 0, 63, {64, 64, 255}},
        {"q/rgb16-231.bmp", 126, 0, {170, 182, 255}},
        {"q/rgb16-231.bmp", 126, 63, {85, 73, 0}},
        {"q/rgb32-7187.bmp", 100, 50, {108, 109, 112}},
        {"q/rgb32-7187.bmp", 40, 5, {66, 235, 66}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rgb_at(load(c.file), c.x, c.y), c.want) << c.file << " at (" << c.x << ", " << c.y << ")";
    }
}

// ---- bmpsuite: bad and questionable files ----

void check_folder_outcomes(const fs::path& folder, const std::map<std::string, Outcome>& expected) {
    const auto files = files_in(folder, ".bmp");
    ASSERT_FALSE(files.empty()) << folder;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        // This goes through load_bmp, so the file reading path is exercised as well as decoding.
        const Outcome have = outcome_of([&] { load_bmp(file.string()); });
        const auto want = expected.find(name);
        if (want == expected.end()) {
            // A file with no expectation may decode or be refused as malformed or too large. A
            // FileError would mean reading it failed.
            EXPECT_NE(have, Outcome::FileError) << name;
        } else {
            EXPECT_EQ(to_string(have), to_string(want->second)) << name;
        }
    }
}

TEST_F(BmpSuiteTest, BadFilesAreRefusedOrDecodedNeverCrash) {
    check_folder_outcomes(
        kBmpSuite / "b",
        {
            {"badbitcount.bmp", Outcome::Malformed},
            {"badbitssize.bmp", Outcome::Decodes},  // biSizeImage is not needed
            {"baddens1.bmp", Outcome::Decodes},     // density is not needed
            {"baddens2.bmp", Outcome::Decodes},
            {"badfilesize.bmp", Outcome::Decodes},  // bfSize is not needed
            {"badheadersize.bmp", Outcome::Malformed},
            {"badpalettesize.bmp", Outcome::Decodes},  // the palette ends where the pixels start
            {"badplanes.bmp", Outcome::Malformed},
            {"badrle.bmp", Outcome::Malformed},
            {"badrle4.bmp", Outcome::Malformed},
            {"badrle4bis.bmp", Outcome::Malformed},
            {"badrle4ter.bmp", Outcome::Malformed},
            {"badrlebis.bmp", Outcome::Malformed},
            {"badrleter.bmp", Outcome::Malformed},
            {"badwidth.bmp", Outcome::Malformed},
            {"pal8badindex.bmp", Outcome::Decodes},  // indices past the palette read as black
            {"reallybig.bmp", Outcome::TooLarge},
            {"rgb16-880.bmp", Outcome::Decodes},  // a zero mask is an absent channel
            {"rletopdown.bmp", Outcome::Malformed},
            {"shortfile.bmp", Outcome::Malformed},
        });
}

TEST_F(BmpSuiteTest, QuestionableFilesAreRefusedOrDecodedNeverCrash) {
    std::map<std::string, Outcome> expected = {
        {"pal1huffmsb.bmp", Outcome::Malformed}, {"pal2.bmp", Outcome::Malformed},
        {"pal2color.bmp", Outcome::Malformed},   {"rgb24jpeg.bmp", Outcome::Malformed},
        {"rgb24png.bmp", Outcome::Malformed},    {"rgb24rle24.bmp", Outcome::Malformed},
        {"rgba64.bmp", Outcome::Malformed},
    };
    for (const fs::path& file : files_in(kBmpSuite / "q", ".bmp")) {
        // emplace leaves existing keys alone, so the seven refusals listed above keep their
        // outcome. Every other q file must decode.
        expected.emplace(file.filename().string(), Outcome::Decodes);
    }
    check_folder_outcomes(kBmpSuite / "q", expected);
}

TEST_F(BmpSuiteTest, BitmapArrayContainerIsRefused) { EXPECT_THROW(load("x/ba-bm.bmp"), MalformedImage); }

// A file cut anywhere before its last row is complete is refused; only the
// last row's padding may be missing. The refusal comes from comparing sizes
// before any pixel is read, so the cuts can share the whole file's buffer.
TEST_F(BmpSuiteTest, EveryTruncationOfUncompressedRowsIsRefused) {
    struct Case {
        const char* name;
        std::size_t last_row_padding;
    };
    // last_row_padding is the row padding to a multiple of 4 bytes. pal8w125 has 125 bytes per row
    // padded to 128, which is 3. pal1 has 127 bits in 16 bytes, which is 0. rgb16-565 has 254
    // bytes padded to 256, which is 2.
    for (const Case c : {Case{"g/pal8w125.bmp", 3}, Case{"g/pal1.bmp", 0}, Case{"g/rgb16-565.bmp", 2}}) {
        const Bytes whole = read_bytes(kBmpSuite / c.name);
        // Every cut that still lacks part of the last row's pixels must be refused. The loop stops
        // at the first wrong outcome rather than reporting thousands of lengths.
        for (std::size_t length = 1; length + c.last_row_padding < whole.size(); ++length) {
            const Outcome outcome = outcome_of([&] { decode_bmp(std::span(whole).first(length)); });
            if (outcome != Outcome::Malformed) {
                ADD_FAILURE() << c.name << " cut to " << length << " bytes " << to_string(outcome)
                              << ", want MalformedImage";
                break;
            }
        }
        // A file that lacks only the last row's padding must decode to the same picture as the
        // whole file.
        EXPECT_EQ(rgb_difference(decode_bmp(std::span(whole).first(whole.size() - c.last_row_padding)),
                                 decode_bmp(whole)),
                  "")
            << c.name;
    }
}

// These streams end with the end-of-bitmap code right after the last row's
// pixels, so every cut loses it. Each cut is a copy of its own length, so that
// the sanitizers see any read past it.
TEST_F(BmpSuiteTest, EveryTruncationOfAnRleStreamIsRefused) {
    for (const char* name : {"g/pal4rle.bmp", "q/pal8rlecut.bmp"}) {
        const Bytes whole = read_bytes(kBmpSuite / name);
        for (std::size_t length = 1; length < whole.size(); ++length) {
            // Each cut is its own allocation, so a read past its end goes outside the buffer
            // rather than into the rest of the file.
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            const Outcome outcome = decode_outcome(cut);
            if (outcome != Outcome::Malformed) {
                ADD_FAILURE() << name << " cut to " << length << " bytes " << to_string(outcome)
                              << ", want MalformedImage";
                break;
            }
        }
    }
}

// Every header byte of a few files set to values that break numbers: each
// variant decodes or is refused with one of the error types, under the
// sanitizers, and a decoded variant holds exactly its stated pixels.
TEST_F(BmpSuiteTest, CorruptedHeaderBytesAreRefusedOrDecoded) {
    for (const char* name :
         {"g/pal8v5.bmp", "g/rgb32bf.bmp", "g/pal4rle.bmp", "g/pal8os2.bmp", "g/pal1.bmp"}) {
        const Bytes whole = read_bytes(kBmpSuite / name);
        // Only the first 160 bytes are varied, or fewer if the file is shorter.
        for (std::size_t at = 0; at < std::min<std::size_t>(whole.size(), 160); ++at) {
            // Each byte is tried at the listed extremes and with its bit 4 flipped. whole[at] ^
            // 0x10 is an int, so the list can hold all six values.
            for (const int value : {0x00, 0x01, 0x7F, 0x80, 0xFF, whole[at] ^ 0x10}) {
                Bytes variant = whole;
                variant[at] = static_cast<std::uint8_t>(value);
                std::optional<Bitmap> bitmap;
                // bitmap is set only when the decode returns, so the size check below runs only
                // for variants that decoded.
                const Outcome outcome = outcome_of([&] { bitmap = decode_bmp(variant); });
                // Decoding works on memory, so a FileError cannot come from reading. The assertion
                // stops at the first variant that throws it.
                ASSERT_NE(outcome, Outcome::FileError) << name << " byte " << at << " = " << value;
                if (bitmap) {
                    ASSERT_EQ(bitmap->pixels.size(),
                              bitmap->stride() * static_cast<std::size_t>(bitmap->height))
                        << name << " byte " << at << " = " << value;
                }
            }
        }
    }
}

// RLE streams that leave pixels out. The points are transparent in bmpsuite's
// reference renderings, and its "-0" renderings show them in palette entry 0,
// (128, 0, 255) in these files.
TEST_F(BmpSuiteTest, RlePixelsNeverWrittenStayIndexZero) {
    struct Case {
        const char* file;
        int x;
        int y;
    };
    const Case cases[] = {
        {"q/pal8rletrns.bmp", 27, 21}, {"q/pal8rletrns.bmp", 82, 42}, {"q/pal4rletrns.bmp", 34, 31},
        {"q/pal8rlecut.bmp", 0, 0},    {"q/pal8rlecut.bmp", 126, 63}, {"q/pal4rlecut.bmp", 67, 23},
    };
    for (const Case& c : cases) {
        const Bitmap bitmap = load(c.file);
        ASSERT_EQ(bitmap.format, Bitmap::Format::Indexed8) << c.file;
        // The raw index at the point must be 0, and it must expand through palette entry 0.
        EXPECT_EQ(int{bitmap.row(c.y)[static_cast<std::size_t>(c.x)]}, 0)
            << c.file << " at (" << c.x << ", " << c.y << ")";
        EXPECT_EQ(rgb_at(bitmap, c.x, c.y), (Rgb{128, 0, 255}))
            << c.file << " at (" << c.x << ", " << c.y << ")";
    }
}

// ---- Uncompressed rows and the pixel offset ----

TEST_F(BmpSuiteTest, ZeroOrHeaderPixelOffsetFindsPixelsAfterThePalette) {
    // pal8.bmp is first decoded with its real offset, to serve as the reference picture.
    Bytes file = read_bytes(kBmpSuite / "g/pal8.bmp");
    const Bitmap want = decode_bmp(file);
    for (const std::uint32_t offset : {0u, 20u, 53u}) {
        // The pixel offset field sits at byte 10 of the file header. The values 0, 20 and 53 all
        // point before the end of the 14 + 40 header bytes, and the picture must come out
        // unchanged.
        put_u32(file, 10, offset);
        EXPECT_EQ(rgb_difference(decode_bmp(file), want), "") << "bfOffBits " << offset;
    }
}

TEST(BmpRows, PixelOffsetPastTheEndOrIntoAShortFileIsRefused) {
    InfoBmp bmp;
    bmp.width = 2;
    bmp.height = 2;
    // A 2x2 24-bit image has rows of 6 bytes padded to 8, so two rows take 16 bytes.
    bmp.pixels = Bytes(16, 0x80);
    const auto size = static_cast<std::uint32_t>(bmp.bytes().size());
    // The first offset lies past the end. size - 8 + 1 leaves 7 pixel bytes, fewer than the 14
    // needed for two rows even without the last row's padding. The last is the largest 32-bit
    // value.
    for (const std::uint32_t offset : {size + 1, size - 8 + 1, 0xFFFFFFFFu}) {
        bmp.pixel_offset = offset;
        EXPECT_EQ(to_string(decode_outcome(bmp.bytes())), to_string(Outcome::Malformed))
            << "bfOffBits " << offset;
    }
}

TEST(BmpRows, ZeroPixelOffsetWithAPalettePastTheEndIsRefused) {
    InfoBmp bmp;
    bmp.bits = 8;
    bmp.palette = {0xFF0000, 0x00FF00};
    bmp.pixels = {1, 0, 0, 0};
    bmp.pixel_offset = 0;
    Bytes file = bmp.bytes();
    // Offset 14 + 32 is the colours-used field of the 40-byte info header. It follows width,
    // height, planes, bits, compression, image size and the two resolutions.
    put_u32(file, 14 + 32, 1000);  // clrUsed: far more entries than the file holds
    EXPECT_EQ(to_string(decode_outcome(file)), to_string(Outcome::Malformed)) << error_text(file);
}

TEST(BmpRows, BottomUpAndTopDownRowsComeOutTopRowFirstInRgbOrder) {
    InfoBmp bmp;
    bmp.width = 2;
    bmp.height = 2;
    // Stored rows: blue, red | green, white; each padded from 6 to 8 bytes.
    bmp.pixels = {255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0};
    const Bitmap bottom_up = decode_bmp(bmp.bytes());
    // A positive height stores the bottom row first, so the first stored row comes out last.
    EXPECT_EQ(all_pixels(bottom_up),
              (std::vector<Rgb>{{0, 255, 0}, {255, 255, 255}, {0, 0, 255}, {255, 0, 0}}));
    // A negative height with the same bytes stores the top row first, so the rows come out in
    // stored order.
    bmp.height = -2;
    const Bitmap top_down = decode_bmp(bmp.bytes());
    EXPECT_EQ(all_pixels(top_down),
              (std::vector<Rgb>{{0, 0, 255}, {255, 0, 0}, {0, 255, 0}, {255, 255, 255}}));
}

TEST(BmpRows, PackedIndicesUnpackMostSignificantBitsFirst) {
    InfoBmp one_bit;
    one_bit.width = 10;
    one_bit.bits = 1;
    one_bit.palette = {0x000000, 0xFFFFFF};
    // Ten 1-bit pixels fill the first byte and the top two bits of the second, padded to 4 bytes.
    // The first byte reads 1 0 1 1 0 0 0 0 and the second adds 0 1.
    one_bit.pixels = {0b1011'0000, 0b0100'0000, 0, 0};
    EXPECT_EQ(index_rows(decode_bmp(one_bit.bytes())), std::vector<std::string>{"1 0 1 1 0 0 0 0 0 1"});

    InfoBmp four_bit;
    four_bit.width = 3;
    four_bit.bits = 4;
    four_bit.palette = std::vector<std::uint32_t>(16, 0);
    // The high nibble comes first, so 0x12 gives 1 and 2 and 0x3F gives 3. The unused low nibble F
    // is ignored.
    four_bit.pixels = {0x12, 0x3F, 0, 0};
    EXPECT_EQ(index_rows(decode_bmp(four_bit.bytes())), std::vector<std::string>{"1 2 3"});
}

TEST(BmpRows, ShortPaletteIsKeptAndIndicesPastItReadAsBlack) {
    InfoBmp bmp;
    bmp.width = 3;
    bmp.bits = 8;
    bmp.palette = {0x102030, 0x405060};
    // The row is indices 1, 0, 7 and one padding byte. Index 7 is past the two entries and reads
    // as black, and the palette keeps its two entries.
    bmp.pixels = {1, 0, 7, 0};
    const Bitmap bitmap = decode_bmp(bmp.bytes());
    EXPECT_EQ(bitmap.format, Bitmap::Format::Indexed8);
    EXPECT_EQ(bitmap.palette.size(), 2u);
    EXPECT_EQ(all_pixels(bitmap), (std::vector<Rgb>{{0x40, 0x50, 0x60}, {0x10, 0x20, 0x30}, {0, 0, 0}}));
}

// A longer palette than the bits can index is cut, so an Indexed8 image never
// carries more than 256 entries.
TEST(BmpRows, PaletteIsCutToWhatTheBitsCanIndex) {
    InfoBmp bmp;
    bmp.bits = 1;
    bmp.palette = {0x111111, 0x222222, 0x333333, 0x444444};
    bmp.pixels = {0x80, 0, 0, 0};
    const Bitmap bitmap = decode_bmp(bmp.bytes());
    EXPECT_EQ(bitmap.palette.size(), 2u);
    // The top bit of 0x80 is set, so pixel 0 is index 1, the second of the entries kept.
    EXPECT_EQ(rgb_at(bitmap, 0, 0), (Rgb{0x22, 0x22, 0x22}));
}

// ---- 16 and 32-bit pixels ----

Bitmap decode_one_pixel(std::uint16_t bits, std::uint32_t compression, std::vector<std::uint32_t> masks,
                        std::uint32_t pixel) {
    InfoBmp bmp;
    bmp.bits = bits;
    bmp.compression = compression;
    bmp.masks = std::move(masks);
    // The pixel is stored little-endian in 4 bytes. For 16 bits that is the pixel followed by two
    // bytes of row padding.
    for (int i = 0; i < 4; ++i) bmp.pixels.push_back(static_cast<std::uint8_t>(pixel >> 8 * i));
    return decode_bmp(bmp.bytes());
}

TEST(BmpMasks, Pixel565OfKnownValue) {
    // Red 31 of 31, green 32 of 63, blue 1 of 31: 255, round(32 * 255 / 63) = 130, round(255 / 31) = 8.
    const Bitmap bitmap = decode_one_pixel(16, kBiBitFields, {0xF800, 0x07E0, 0x001F}, 0xF800 | 32 << 5 | 1);
    EXPECT_EQ(bitmap.format, Bitmap::Format::Rgb24);
    EXPECT_EQ(rgb_at(bitmap, 0, 0), (Rgb{255, 130, 8}));
}

TEST(BmpMasks, DefaultsFor16And32BitsIgnoreTheUnusedBits) {
    // The 16-bit default is 5-5-5 with the top bit unused. 0x7FFF is all ones, which is white. In
    // 0x8000 | 1 << 10, the red field is 1 of 31, which is 8, and the top bit is ignored. The
    // 32-bit default takes the low three bytes and ignores 0xAB.
    EXPECT_EQ(rgb_at(decode_one_pixel(16, kBiRgb, {}, 0x7FFF), 0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(rgb_at(decode_one_pixel(16, kBiRgb, {}, 0x8000 | 1 << 10), 0, 0), (Rgb{8, 0, 0}));
    EXPECT_EQ(rgb_at(decode_one_pixel(32, kBiRgb, {}, 0xAB123456), 0, 0), (Rgb{0x12, 0x34, 0x56}));
}

// The red mask varies; green and blue masks are zero, so those channels read 0.
TEST(BmpMasks, FieldsOfAnyWidthWidenToEightBitsRounded) {
    struct Case {
        std::uint32_t mask;
        std::uint32_t pixel;
        std::uint8_t want;  // round(field * 255 / (2^width - 1))
    };
    // Mask 0x70 is a 3-bit field, and pixel 0x30 holds 3 there, so 3 * 255 / 7 = 109.3 gives 109.
    // Mask 0x3FF with pixel 0x200 gives 512 * 255 / 1023 = 127.6, which rounds to 128. Mask
    // 0xFFFF8000 is a 17-bit field holding 1, which rounds to 0. Mask 0x7FFFFE00 with all of its
    // 22 bits set gives 255.
    const Case cases[] = {
        {0x00000001, 0x00000001, 255}, {0x00000001, 0x00000000, 0},   {0x00000070, 0x00000030, 109},
        {0x000003FF, 0x00000200, 128}, {0x000003FF, 0x000001FF, 127}, {0x0000FF00, 0x00008000, 128},
        {0xFFFFFFFF, 0x80000000, 128}, {0xFFFFFFFF, 0x7FFFFFFF, 127}, {0xFFFFFFFF, 0xFFFFFFFF, 255},
        {0xFFFF8000, 0x00008000, 0},   {0x7FFFFE00, 0x7FFFFE00, 255},
    };
    for (const Case& c : cases) {
        const Bitmap bitmap = decode_one_pixel(32, kBiBitFields, {c.mask, 0, 0}, c.pixel);
        EXPECT_EQ(rgb_at(bitmap, 0, 0), (Rgb{c.want, 0, 0}))
            << std::hex << "mask 0x" << c.mask << " pixel 0x" << c.pixel;
    }
}

TEST(BmpMasks, ScatteredOrOversizedMasksAreRefused) {
    struct Case {
        std::uint16_t bits;
        std::uint32_t red;
    };
    // 0x0505 has gaps between its bits, and 0x80000001 is not one contiguous run. 0x10000 and
    // 0xFFFF8000 reach bits past the 16 that a 16-bit pixel holds, although 0xFFFF8000 is accepted
    // at 32 bits.
    for (const Case c : {Case{16, 0x0505}, Case{32, 0x80000001}, Case{16, 0x10000}, Case{16, 0xFFFF8000}}) {
        InfoBmp bmp;
        bmp.bits = c.bits;
        bmp.compression = kBiBitFields;
        bmp.masks = {c.red, 0, 0};
        bmp.pixels = Bytes(4, 0);
        EXPECT_EQ(to_string(decode_outcome(bmp.bytes())), to_string(Outcome::Malformed))
            << c.bits << " bits, red mask 0x" << std::hex << c.red;
    }
}

// ---- Header checks ----

TEST(BmpHeaderChecks, MalformedHeadersAreRefused) {
    struct Case {
        const char* what;
        InfoBmp bmp;
    };
    std::vector<Case> cases;
    const InfoBmp valid = [] {
        InfoBmp bmp;
        bmp.pixels = Bytes(4, 0);
        return bmp;
    }();
    // Each case copies a file that decodes and applies one change, so every case is refused for a
    // single stated reason.
    auto with = [&](const char* what, auto change) {
        InfoBmp bmp = valid;
        change(bmp);
        cases.push_back({what, bmp});
    };
    with("height INT32_MIN", [](InfoBmp& b) { b.height = INT32_MIN; });
    with("height 0", [](InfoBmp& b) { b.height = 0; });
    // The stream 0, 1 is only the end-of-bitmap code, so the height alone must cause the refusal.
    with("RLE8 height 0", [](InfoBmp& b) {
        b.bits = 8;
        b.compression = kBiRle8;
        b.height = 0;
        b.pixels = {0, 1};
    });
    with("width 0", [](InfoBmp& b) { b.width = 0; });
    with("width -1", [](InfoBmp& b) { b.width = -1; });
    with("width INT32_MIN", [](InfoBmp& b) { b.width = INT32_MIN; });
    with("planes 2", [](InfoBmp& b) { b.planes = 2; });
    with("2 bits", [](InfoBmp& b) { b.bits = 2; });
    with("0 bits", [](InfoBmp& b) { b.bits = 0; });
    with("64 bits", [](InfoBmp& b) { b.bits = 64; });
    with("embedded JPEG", [](InfoBmp& b) { b.compression = kBiJpeg; });
    with("embedded PNG", [](InfoBmp& b) { b.compression = kBiPng; });
    with("unknown compression", [](InfoBmp& b) { b.compression = 7; });
    with("RLE8 with 24 bits", [](InfoBmp& b) { b.compression = kBiRle8; });
    with("RLE4 with 8 bits", [](InfoBmp& b) {
        b.compression = kBiRle4;
        b.bits = 8;
    });
    with("bit fields with 24 bits", [](InfoBmp& b) {
        b.compression = kBiBitFields;
        b.masks = {0xFF, 0xFF00, 0xFF0000};
    });
    with("magic BA", [](InfoBmp& b) { b.magic[1] = 'A'; });
    with("magic bm", [](InfoBmp& b) {
        b.magic[0] = 'b';
        b.magic[1] = 'm';
    });
    with("header size 41", [](InfoBmp& b) { b.header_size = 41; });
    with("header size 0", [](InfoBmp& b) { b.header_size = 0; });
    with("header size 2^32-1", [](InfoBmp& b) { b.header_size = 0xFFFFFFFF; });
    // The file is 14 + 40 + 4 = 58 bytes, so a 124-byte header would run past its end.
    with("header size 124 past the end", [](InfoBmp& b) { b.header_size = 124; });
    with("top-down RLE8", [](InfoBmp& b) {
        b.bits = 8;
        b.compression = kBiRle8;
        b.height = -1;
    });
    for (const Case& c : cases) {
        EXPECT_EQ(to_string(decode_outcome(c.bmp.bytes())), to_string(Outcome::Malformed)) << c.what;
    }
}

TEST(BmpHeaderChecks, TruncatedHeadersAreRefused) {
    InfoBmp bmp;
    bmp.pixels = Bytes(4, 0);
    const Bytes whole = bmp.bytes();
    // The cut lengths fall inside the magic, at and just inside the end of the 14-byte file
    // header, inside the header size field, and inside the info header.
    for (const std::size_t length : {1u, 2u, 13u, 14u, 17u, 18u, 30u, 53u}) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(to_string(decode_outcome(cut)), to_string(Outcome::Malformed)) << length << " bytes";
    }
}

TEST(BmpHeaderChecks, CoreHeaderWithThreeBytePaletteEntries) {
    ByteWriter out;
    // The core header is 12 bytes, with 16-bit width, height, planes and bit count. Its palette
    // entries are 3 bytes each with no fourth byte, so the pixels start at 14 + 12 + 6 = 32.
    out.u8('B').u8('M').u32(0).u32(0).u32(14 + 12 + 2 * 3);
    out.u32(12).u16(2).u16(1).u16(1).u16(1);                    // 2 x 1, one plane, 1 bit
    out.u8(0x30).u8(0x20).u8(0x10).u8(0x60).u8(0x50).u8(0x40);  // B, G, R twice
    // The row is written as the u32 0x40. Its first byte, 0b0100'0000, gives pixels 0 then 1, and
    // the other three bytes are padding.
    out.u32(0x40);                                              // pixels 0, 1
    const Bitmap bitmap = decode_bmp(out.bytes);
    EXPECT_EQ(bitmap.palette.size(), 2u);
    EXPECT_EQ(all_pixels(bitmap), (std::vector<Rgb>{{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}}));
}

TEST(BmpHeaderChecks, EmptyFileIsAnEmptyBitmap) {
    // An empty input gives an empty bitmap rather than an error, both from memory and from an
    // empty file on disk.
    const Bitmap from_memory = decode_bmp({});
    EXPECT_EQ(from_memory.width, 0);
    EXPECT_EQ(from_memory.height, 0);
    EXPECT_TRUE(from_memory.empty());

    const TempFolder folder;
    const fs::path path = folder.path() / "empty.bmp";
    std::ofstream(path).close();
    const Bitmap from_file = load_bmp(path.string());
    EXPECT_EQ(from_file.width, 0);
    EXPECT_EQ(from_file.height, 0);
    EXPECT_TRUE(from_file.pixels.empty());
}

TEST(BmpHeaderChecks, MissingFileOrFolderIsAFileError) {
    const TempFolder folder;
    EXPECT_THROW(load_bmp((folder.path() / "missing.bmp").string()), FileError);
    // Passing a folder's path as the file must also give a FileError.
    EXPECT_THROW(load_bmp(folder.path().string()), FileError);
}

// ---- Giant claims ----

TEST(BmpGiantClaims, HugeSizeInATinyFileIsRefusedBeforeAllocating) {
    InfoBmp bmp;
    bmp.width = 60000;
    bmp.height = 60000;
    const Outcome outcome = decode_outcome(bmp.bytes());
    // Either refusal is accepted here. What matters is that no 60000 x 60000 buffer is allocated
    // for a file with no pixel bytes.
    EXPECT_TRUE(outcome == Outcome::TooLarge || outcome == Outcome::Malformed) << to_string(outcome);
}

TEST(BmpGiantClaims, SizeWithinBudgetButNotInTheFileIsMalformed) {
    // 30000 x 30000 is under the pixel budget: only comparing the rows with the
    // bytes present refuses it.
    InfoBmp bmp;
    bmp.width = 30000;
    // The negative height makes the file top-down. At 8 bits, one row needs 30000 bytes, and only
    // 64 are present.
    bmp.height = -30000;
    bmp.bits = 8;
    bmp.palette = {0, 0xFFFFFF};
    bmp.pixels = Bytes(64, 1);
    EXPECT_EQ(to_string(decode_outcome(bmp.bytes())), to_string(Outcome::Malformed));
}

TEST(BmpGiantClaims, RleImageIsBoundedByItsCompressedSize) {
    const Bytes end_of_bitmap = {0, 1};
    // 16 Mi pixels are allowed from any stream, one pixel more from a tiny one is not.
    EXPECT_EQ(to_string(decode_outcome(rle_bmp(8, 4096, 4096, end_of_bitmap))), to_string(Outcome::Decodes));
    EXPECT_EQ(to_string(decode_outcome(rle_bmp(8, 4097, 4096, end_of_bitmap))), to_string(Outcome::TooLarge));
    EXPECT_EQ(to_string(decode_outcome(rle_bmp(4, 20000, 20000, end_of_bitmap))),
              to_string(Outcome::TooLarge));
    // 128 pixels a byte, what runs of 255 pixels in two bytes reach: 160 KiB
    // of stream allow a 5000 x 4096 image, 20 KiB no longer do.
    for (const std::size_t kib : {160, 20}) {
        // 160 KiB allows 160 * 1024 * 128 = 20,971,520 pixels, which covers 5000 x 4096 =
        // 20,480,000. 20 KiB allows 2,621,440, which is below both that and 16 Mi. The stream
        // opens with end-of-bitmap and the rest is zeros.
        Bytes long_stream(kib * 1024, 0);
        long_stream[0] = 0;
        long_stream[1] = 1;
        EXPECT_EQ(to_string(decode_outcome(rle_bmp(8, 5000, 4096, long_stream))),
                  to_string(kib == 160 ? Outcome::Decodes : Outcome::TooLarge))
            << kib << " KiB";
    }
}

// ---- RLE streams ----

struct RleCase {
    const char* what;
    int bits;
    int width;
    int height;
    Bytes stream;
    std::vector<std::string> want;  // index rows, top row first; empty: refused as malformed
};

TEST(BmpRle, StreamsDecodeOrAreRefused) {
    // The codes used are: n, v for a run of n copies of v; 0, 0 for end of line; 0, 1 for end of
    // bitmap; 0, 2, dx, dy for a delta; and 0, n followed by n indices padded to an even length.
    // Filling starts at the bottom row. In the first case, the run 5 5 6 6 is written before the
    // end-of-line code, so it appears as the last row.
    const RleCase cases[] = {
        {"runs and end of line", 8, 4, 2, {2, 5, 2, 6, 0, 0, 4, 7, 0, 1}, {"7 7 7 7", "5 5 6 6"}},
        {"end of line after the last row ends the image", 8, 2, 1, {2, 3, 0, 0}, {"3 3"}},
        {"early end of bitmap leaves index 0", 8, 3, 2, {1, 9, 0, 1}, {"0 0 0", "9 0 0"}},
        {"run past the row end is clipped", 8, 4, 2, {6, 1, 0, 0, 4, 2, 0, 1}, {"2 2 2 2", "1 1 1 1"}},
        {"absolute run past the row end is clipped", 8, 2, 1, {0, 3, 4, 5, 6, 0, 0, 1}, {"4 5"}},
        {"odd absolute run is padded to 16 bits", 8, 4, 1, {0, 3, 5, 6, 7, 0xEE, 1, 9, 0, 1}, {"5 6 7 9"}},
        {"delta skips pixels", 8, 4, 2, {1, 1, 0, 2, 2, 1, 1, 2, 0, 1}, {"0 0 0 2", "1 0 0 0"}},
        {"delta to the right edge", 8, 3, 1, {0, 2, 3, 0, 0, 1}, {"0 0 0"}},
        {"delta onto the end of the image", 8, 2, 2, {1, 4, 0, 2, 0, 2}, {"0 0", "4 0"}},
        {"delta past the right edge", 8, 3, 1, {0, 2, 4, 0, 0, 1}, {}},
        {"delta past the top", 8, 3, 2, {0, 2, 0, 3, 0, 1}, {}},
        {"delta after a clipped run", 8, 2, 2, {3, 1, 0, 2, 1, 0, 0, 1}, {}},
        {"stream without end of bitmap", 8, 2, 2, {2, 1}, {}},
        {"empty stream", 8, 2, 2, {}, {}},
        {"stream cut inside a code", 8, 2, 1, {2}, {}},
        {"absolute run cut short", 8, 4, 1, {0, 4, 1, 2}, {}},
        {"absolute run without its padding", 8, 4, 1, {0, 3, 1, 2, 3}, {}},
        {"delta without its offsets", 8, 4, 2, {0, 2, 1}, {}},
        {"RLE4 encoded run alternates nibbles", 4, 5, 1, {5, 0x12, 0, 1}, {"1 2 1 2 1"}},
        {"RLE4 absolute run of 3 nibbles", 4, 4, 1, {0, 3, 0x34, 0x50, 1, 0x90, 0, 1}, {"3 4 5 9"}},
        {"RLE4 absolute run of 5 nibbles is padded",
         4,
         6,
         1,
         {0, 5, 0x12, 0x34, 0x50, 0xEE, 1, 0x60, 0, 1},
         {"1 2 3 4 5 6"}},
        {"RLE4 run past the row end is clipped", 4, 3, 1, {7, 0x12, 0, 1}, {"1 2 1"}},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = rle_bmp(c.bits, c.width, c.height, c.stream);
        // An empty want marks a stream that must be refused as malformed.
        if (c.want.empty()) {
            EXPECT_EQ(to_string(decode_outcome(file)), to_string(Outcome::Malformed));
            continue;
        }
        const Bitmap bitmap = decode_bmp(file);
        EXPECT_EQ(bitmap.format, Bitmap::Format::Indexed8);
        EXPECT_EQ(index_rows(bitmap), c.want);
    }
}

TEST(BmpRle, CompressedStreamWithoutAPixelOffsetIsRefused) {
    InfoBmp bmp;
    bmp.bits = 8;
    bmp.compression = kBiRle8;
    bmp.palette = {0};
    bmp.pixels = {1, 0, 0, 1};
    // A pixel offset of 0 is refused for a compressed stream. For uncompressed pal8.bmp above, 0
    // finds the pixels after the palette instead.
    bmp.pixel_offset = 0;
    EXPECT_EQ(to_string(decode_outcome(bmp.bytes())), to_string(Outcome::Malformed));
}

// ---- Other files met under a .bmp name ----

class BmpLibjpegFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(kLibjpeg)) GTEST_SKIP() << "test data folder " << kLibjpeg << " is absent";
    }
};

TEST_F(BmpLibjpegFiles, JpegDataIsRefused) {
    const auto jpegs = files_in(kLibjpeg, ".jpg");
    ASSERT_FALSE(jpegs.empty());
    for (const fs::path& jpeg : jpegs) {
        const TempFolder folder;
        // Each JPEG is copied into a fresh folder under a .bmp name, so load_bmp reads JPEG bytes
        // from a file with a .bmp name and must refuse them as malformed.
        const fs::path renamed = folder.path() / (jpeg.stem().string() + ".bmp");
        fs::copy_file(jpeg, renamed);
        EXPECT_EQ(to_string(outcome_of([&] { load_bmp(renamed.string()); })), to_string(Outcome::Malformed))
            << jpeg.filename();
    }
}

TEST_F(BmpLibjpegFiles, TwentyFourBitBitmapsDecode) {
    const std::map<std::string, std::pair<int, int>> sizes = {
        {"shira_bird8.bmp", {192, 144}},
        {"vgl_6434_0018a.bmp", {119, 96}},
        {"vgl_6548_0026a.bmp", {128, 95}},
        {"vgl_5674_0098.bmp", {120, 96}},
    };
    const auto files = files_in(kLibjpeg, ".bmp");
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const Bitmap bitmap = load_bmp(file.string());
        EXPECT_EQ(bitmap.format, Bitmap::Format::Rgb24);
        const auto size = sizes.find(file.filename().string());
        ASSERT_NE(size, sizes.end()) << "no expectation for this file";
        EXPECT_EQ(bitmap.width, size->second.first);
        EXPECT_EQ(bitmap.height, size->second.second);
        // A photograph: its first row is not one flat colour.
        const auto first_row = bitmap.row(0);
        // Comparing the row with itself shifted by one pixel succeeds only when every pixel equals
        // the one before it, that is, when the whole row is one colour.
        EXPECT_FALSE(std::equal(first_row.begin() + 3, first_row.end(), first_row.begin()));
    }
}

// A file far larger than its header's claim could need is refused before it is
// read: the sparse file below takes no disk space, and reading it would take
// its whole length in memory.
TEST(BmpLoad, AFileFarLargerThanItsClaimIsRefusedUnread) {
    // The folder name carries the process id, so concurrent runs use different folders. The folder
    // is removed at the end of the test.
    const fs::path folder = fs::temp_directory_path() / ("bmp-cap-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "small-claim.bmp";
    {
        std::ofstream out(file, std::ios::binary);
        const Bytes start = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0};
        out.write(reinterpret_cast<const char*>(start.data()), static_cast<std::streamsize>(start.size()));
    }
    // The file is extended to 3 GiB without writing any data. load_bmp must throw ImageTooLarge,
    // because a 16 x 16 claim needs only a small fraction of that length.
    fs::resize_file(file, std::uintmax_t{3} << 30);
    EXPECT_THROW(load_bmp(file.string()), ImageTooLarge);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vardelo
