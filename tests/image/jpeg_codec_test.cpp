/*
 * Tests the JPEG decoder, probe and encoder from outside. decode_jpeg hands a frame to a
 * DecodedRowSink through one start call followed by row calls, while probe_jpeg and
 * read_jpeg_header read only the header, and encode_jpeg writes a baseline file. Fixtures are
 * built with make_jpeg, written into a ScratchFolder, and sometimes edited byte by byte through
 * split_segments, which cuts a stream into marker segments. Third-party samples are checked
 * against the kSampleFiles table, and pixels and encoded bytes are compared with djpeg and cjpeg
 * when those are installed. Other tests cover the size and scan limits, reading only the header,
 * and closing the file on every failure path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "image/image_errors.h"
#include "image/jpeg_codec.h"
#include "image/jpeg_compressor.h"
#include "support/jpeg_fixtures.h"

namespace vardelo {
namespace {

namespace fs = std::filesystem;
using testing::FixtureJpeg;
using testing::make_jpeg;
using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------
// Files and processes

fs::path testdata_dir() {
    // The folder comes from the VARDELO_TESTDATA_DIR macro, fixed when the tests are compiled; the
    // tests that need it skip when it is not a directory.
    return fs::path(VARDELO_TESTDATA_DIR);
}

// Expands to an unbraced if, so it must stand as a statement of its own at the top of a test body;
// GTEST_SKIP returns from that body.
#define SKIP_WITHOUT_TESTDATA()            \
    if (!fs::is_directory(testdata_dir())) \
    GTEST_SKIP() << "third-party samples not found at " << testdata_dir() << "; see SOURCES.md"

// Makes a unique temporary directory on construction and removes it with everything inside on
// destruction, so a test's files go away even when an ASSERT returns early. Copying is deleted so
// that two objects never remove the same directory.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable
        // std::string that is read back after the call.
        std::string pattern = (fs::temp_directory_path() / "vardelo-jpeg-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchFolder() {
        // The error_code overload of remove_all does not throw, which matters in a destructor that
        // may run during unwinding.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Overwrites any file of that name. out is flushed and closed when the function returns, so
    // the file is complete before the caller opens the returned path.
    std::string write(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(path_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file(name);
    }

private:
    fs::path path_;
};

// Runs command through the shell and returns all it wrote to stdout, read in 64 KiB blocks until
// end of file. Returns nullopt when the pipe cannot be opened or the command did not exit normally
// with status 0 or 2.
std::optional<Bytes> run_and_capture(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    Bytes output;
    std::array<std::uint8_t, 65536> chunk{};
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        output.insert(output.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    }
    const int status = ::pclose(pipe);
    // djpeg ends with 2 when the library warned (a truncated file, for instance).
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2)) return std::nullopt;
    return output;
}

// Single quotes make the shell pass a path that contains spaces as one word.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// Reads the binary PGM or PPM that djpeg writes, as a 24-bit bitmap.
Bitmap parse_pnm(const Bytes& bytes) {
    // Header tokens are the magic, width, height and maximum, separated by white space; the
    // samples begin one byte after the maximum.
    std::size_t pos = 0;
    const auto next_token = [&] {
        while (pos < bytes.size() && std::isspace(bytes[pos])) ++pos;
        std::string token;
        while (pos < bytes.size() && !std::isspace(bytes[pos])) token += static_cast<char>(bytes[pos++]);
        return token;
    };
    const std::string magic = next_token();
    const int width = std::stoi(next_token());
    const int height = std::stoi(next_token());
    const int maximum = std::stoi(next_token());
    ++pos;  // the single white-space byte before the samples
    // Only 8-bit P5 and P6 are accepted. stoi has already thrown if a size or maximum token was
    // not a number.
    if ((magic != "P5" && magic != "P6") || maximum != 255)
        throw std::runtime_error("unexpected PNM " + magic);
    const std::size_t channels = magic == "P6" ? 3 : 1;
    Bitmap bitmap = Bitmap::blank(width, height, Bitmap::Format::Rgb24);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The sample bytes must cover every pixel before the copy starts; a 4 x 2 P6, for example,
    // needs 24 bytes after the header.
    if (bytes.size() - pos < pixels * channels) throw std::runtime_error("short PNM");
    for (std::size_t i = 0; i < pixels; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            // For P6 each channel reads its own byte; for P5 all three channels read the single
            // gray byte, so a gray 90 becomes 90, 90, 90.
            bitmap.pixels[3 * i + c] = bytes[pos + i * channels + (channels == 3 ? c : 0)];
        }
    }
    return bitmap;
}

// Writes a binary P6 with maximum 255 for cjpeg to read. The pixels are appended as they are, so
// rgb must hold packed RGB rows of width x 3 bytes.
Bytes to_ppm(const Bitmap& rgb) {
    const std::string header =
        "P6\n" + std::to_string(rgb.width) + " " + std::to_string(rgb.height) + "\n255\n";
    Bytes bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), rgb.pixels.begin(), rgb.pixels.end());
    return bytes;
}

// Bytes this process has read through system calls so far.
std::optional<std::uint64_t> bytes_read_by_process() {
    // rchar counts bytes passed through read calls of every kind, not only from disk. Returns
    // nullopt where the file cannot be opened or lacks the field.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return std::nullopt;
}

std::size_t open_descriptor_count() {
    // The directory iterator's own descriptor is counted alike on every call, so only the
    // difference between two counts carries meaning.
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// ---------------------------------------------------------------------------
// JPEG streams: segments, and fixtures made with the library itself

std::uint16_t be16(const Bytes& bytes, std::size_t at) {
    // JPEG lengths and sizes are big-endian; for example, the bytes 0x01 0x2C give 300.
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// One marker segment; a scan's segment runs on over its entropy-coded data.
struct Segment {
    // The byte after 0xFF, e.g. 0xDA for a scan header and 0xD9 for EOI.
    std::uint8_t marker = 0;
    // Offset of the segment's 0xFF byte.
    std::size_t start = 0;
    // One past the segment's last byte, which is the start of the next segment.
    std::size_t end = 0;
    // Skips the two marker bytes and the two length bytes. This has no meaning for SOI and EOI,
    // which carry no length.
    std::size_t payload() const { return start + 4; }
};

// Walks the marker chain: each segment ends where its length field says, but a scan continues
// through its entropy-coded data up to the next 0xFF whose following byte is neither 0 (a stuffed
// byte) nor a restart marker. The walk stops at EOI, where a marker is expected but none is found,
// or when the bytes run out.
std::vector<Segment> split_segments(const Bytes& bytes) {
    // SOI at offsets 0 and 1 is taken as given and not checked, so the walk starts at offset 2.
    std::vector<Segment> segments{{0xD8, 0, 2}};
    std::size_t pos = 2;
    while (pos + 2 <= bytes.size() && bytes[pos] == 0xFF) {
        const std::uint8_t marker = bytes[pos + 1];
        if (marker == 0xD9) {
            segments.push_back({marker, pos, pos + 2});
            break;
        }
        if (pos + 4 > bytes.size()) break;
        // The length counts itself but not the marker, hence the +2. The min clamps a length that
        // reaches past a truncated stream to the stream's end. For example, a segment at 20 with
        // length 67 ends at 89.
        std::size_t end = std::min(bytes.size(), pos + 2 + be16(bytes, pos + 2));
        if (marker == 0xDA) {
            // Masking with 0xF8 and comparing with 0xD0 matches restart markers 0xD0 to 0xD7,
            // which belong inside the scan.
            while (end + 1 < bytes.size() &&
                   !(bytes[end] == 0xFF && bytes[end + 1] != 0 && (bytes[end + 1] & 0xF8) != 0xD0)) {
                ++end;
            }
            // When no further marker is found, the scan takes the rest of the stream and the outer
            // loop ends.
            if (end + 1 >= bytes.size()) end = bytes.size();
        }
        segments.push_back({marker, pos, end});
        pos = end;
    }
    return segments;
}

// Returns the first segment whose marker is any of markers. It throws rather than returning a
// default, so a fixture without that marker fails the test at once.
Segment find_segment(const std::vector<Segment>& segments, std::initializer_list<std::uint8_t> markers) {
    for (const Segment& segment : segments) {
        if (std::find(markers.begin(), markers.end(), segment.marker) != markers.end()) return segment;
    }
    throw std::runtime_error("marker not found");
}

bool is_frame_marker(std::uint8_t marker) {
    // SOF0 to SOF15, leaving out DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The same stream with the frame header claiming another size.
Bytes with_frame_size(Bytes bytes, int width, int height) {
    // Only the first frame header is changed. Its length and the scan data are left alone, so the
    // header claims the new size while the data still codes the old picture.
    for (const Segment& segment : split_segments(bytes)) {
        if (!is_frame_marker(segment.marker)) continue;
        // The +1 skips the precision byte; height comes before width in the frame header.
        const std::size_t at = segment.payload() + 1;
        bytes[at] = static_cast<std::uint8_t>(height >> 8);
        bytes[at + 1] = static_cast<std::uint8_t>(height);
        bytes[at + 2] = static_cast<std::uint8_t>(width >> 8);
        bytes[at + 3] = static_cast<std::uint8_t>(width);
        return bytes;
    }
    throw std::runtime_error("no frame header");
}

// The stream cut right after the header of its first scan: everything a probe
// needs, no pixel data.
Bytes header_only(const Bytes& bytes) {
    // The scan header's own length field marks its end, and everything after it, including the
    // entropy-coded data and EOI, is dropped.
    const Segment scan = find_segment(split_segments(bytes), {0xDA});
    const std::size_t scan_header_end = scan.start + 2 + be16(bytes, scan.start + 2);
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(scan_header_end));
}

// A smooth colour picture with a little texture, so that every coding path has
// something to do.
Bitmap colour_gradient(int width, int height) {
    // Red rises from 0 to 255 left to right, and green rises top to bottom. Blue alternates
    // between 78 and 178 in cells 7 wide and 5 high. max(1, ...) keeps a side of one pixel from
    // dividing by zero.
    Bitmap bitmap = Bitmap::blank(width, height, Bitmap::Format::Rgb24);
    for (int y = 0; y < height; ++y) {
        auto row = bitmap.row(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(255 * x / std::max(1, width - 1));
            row[3 * x + 1] = static_cast<std::uint8_t>(255 * y / std::max(1, height - 1));
            row[3 * x + 2] = static_cast<std::uint8_t>(128 + 100 * ((x / 7 + y / 5) % 2) - 50);
        }
    }
    return bitmap;
}

// Only the size and samples are set; every other FixtureJpeg field keeps its default, and tests
// that need progressive coding or other settings change them afterwards.
FixtureJpeg rgb_fixture(const Bitmap& rgb) {
    FixtureJpeg fixture;
    fixture.width = rgb.width;
    fixture.height = rgb.height;
    fixture.samples = rgb.pixels;
    return fixture;
}

// ---------------------------------------------------------------------------
// Sinks

// Records the call sequence and keeps the rows, so that a test can see what the
// decoder delivered and in which order.
class RecordingSink : public DecodedRowSink {
public:
    void start(DecodedFrame& frame) override {
        ++starts;
        // The row length follows the frame's format, so each row call copies exactly one line
        // whatever format the decoder chose.
        row_bytes_ = Bitmap::bytes_per_pixel_of(frame.format) * static_cast<std::size_t>(frame.width);
        size = {frame.width, frame.height};
        format = frame.format;
        // Rows already held when start runs arrived before it; a second start after rows also
        // raises the flag.
        if (!rows.empty()) rows_before_start = true;
    }
    void row(const std::uint8_t* pixels) override {
        // A row with no start before it at all is flagged as well.
        if (starts == 0) rows_before_start = true;
        rows.emplace_back(pixels, pixels + row_bytes_);
    }
    // Reports the whole frame as held: width x height x bytes per pixel, for example 48 x 40 x 3 =
    // 5760 for a frame of 3 bytes per pixel.
    std::uint64_t bytes_held(const DecodedFrame& frame) const override {
        return static_cast<std::uint64_t>(frame.width) * static_cast<std::uint64_t>(frame.height) *
               Bitmap::bytes_per_pixel_of(frame.format);
    }

    int starts = 0;
    bool rows_before_start = false;
    ImageSize size;
    Bitmap::Format format = Bitmap::Format::Rgb24;
    std::vector<Bytes> rows;

private:
    std::size_t row_bytes_ = 0;
};

// Counts without keeping pixels, for the large photographs.
class CountingSink : public DecodedRowSink {
public:
    void start(DecodedFrame& frame) override {
        ++starts;
        size = {frame.width, frame.height};
    }
    void row(const std::uint8_t*) override { ++rows; }
    std::uint64_t bytes_held(const DecodedFrame&) const override { return 0; }

    int starts = 0;
    ImageSize size;
    int rows = 0;
};

struct SinkFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fails at the given row (or in start when fail_at_row is negative).
class FailingSink : public DecodedRowSink {
public:
    explicit FailingSink(int fail_at_row) : fail_at_row_(fail_at_row) {}
    void start(DecodedFrame&) override {
        ++starts;
        if (fail_at_row_ < 0) throw SinkFailure("start refused");
    }
    void row(const std::uint8_t*) override {
        // rows_ is compared before it is incremented, so fail_at_row 0 throws on the first row and
        // 31 on the thirty-second. A negative value never matches here because start has already
        // thrown.
        if (rows_++ == fail_at_row_) throw SinkFailure("row refused");
    }
    std::uint64_t bytes_held(const DecodedFrame&) const override { return 0; }

    int starts = 0;

private:
    int fail_at_row_;
    int rows_ = 0;
};

// Each option set is {mode, screen_has_palette}. The palette sets are the ones the tests expect to
// bring colour output down to at most 236 colours.
const JpegDecodeOptions kAccurate{JpegDecodeMode::Accurate, false};
const JpegDecodeOptions kFast{JpegDecodeMode::Fast, false};
const JpegDecodeOptions kAccuratePalette{JpegDecodeMode::Accurate, true};
const JpegDecodeOptions kFastPalette{JpegDecodeMode::Fast, true};

std::string describe(const JpegDecodeOptions& options) {
    return std::string(options.mode == JpegDecodeMode::Accurate ? "accurate" : "fast") +
           (options.screen_has_palette ? ", palette screen" : "");
}

// Where two images first differ, for failure messages.
std::string first_difference(const Bitmap& have, const Bitmap& want) {
    // Returns an empty string when the images are equal, so EXPECT_EQ against "" prints the first
    // mismatch on failure. It assumes 3 bytes per pixel: byte 7 of an image 4 pixels wide is pixel
    // (2, 0), channel 1.
    if (have.width != want.width || have.height != want.height) {
        return "have " + std::to_string(have.width) + " x " + std::to_string(have.height) + ", want " +
               std::to_string(want.width) + " x " + std::to_string(want.height);
    }
    for (std::size_t i = 0; i < have.pixels.size(); ++i) {
        if (have.pixels[i] != want.pixels[i]) {
            const std::size_t pixel = i / 3;
            return "pixel (" + std::to_string(pixel % static_cast<std::size_t>(have.width)) + ", " +
                   std::to_string(pixel / static_cast<std::size_t>(have.width)) + ") channel " +
                   std::to_string(i % 3) + ": have " + std::to_string(have.pixels[i]) + ", want " +
                   std::to_string(want.pixels[i]);
        }
    }
    return "";
}

enum class Outcome { Succeeds, Malformed, TooLarge };

// Lets gtest print an Outcome by name in EXPECT_EQ failure messages.
std::ostream& operator<<(std::ostream& out, Outcome outcome) {
    switch (outcome) {
        case Outcome::Succeeds:
            return out << "succeeds";
        case Outcome::Malformed:
            return out << "MalformedImage";
        case Outcome::TooLarge:
            return out << "ImageTooLarge";
    }
    return out;
}

// Formats a size as "W x H", so that one EXPECT_EQ compares both sides and prints them readably,
// e.g. "16 x 8".
std::string text(const ImageSize& size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// Only the two image errors are mapped. Any other exception, FileError for example, propagates and
// fails the test as an error rather than as a wrong outcome.
template <typename Action>
Outcome outcome_of(Action&& action) {
    try {
        action();
        return Outcome::Succeeds;
    } catch (const MalformedImage&) {
        return Outcome::Malformed;
    } catch (const ImageTooLarge&) {
        return Outcome::TooLarge;
    }
}

// ---------------------------------------------------------------------------
// The shared sample files, as SOURCES.md describes them

struct SampleFile {
    const char* path;
    ImageSize size;  // 0 x 0 where the header cannot be read
    // Expected result of read_jpeg_header on the file.
    Outcome probe;
    // Expected result of decode_jpeg, the same for all four option sets.
    Outcome decode;
};

constexpr Outcome kOk = Outcome::Succeeds;
constexpr Outcome kBad = Outcome::Malformed;
constexpr Outcome kBig = Outcome::TooLarge;

// Truncated files and files with junk between markers only make the library
// warn: they decode. Files it cannot read fail at the header already, so their
// probe fails too; only the empty file probes (as 0 x 0) and then fails.
const SampleFile kSampleFiles[] = {
    {"jpeg-odd/orientation/Landscape_0.jpg", {1800, 1200}, kOk, kOk},
    {"jpeg-odd/orientation/Landscape_1.jpg", {1800, 1200}, kOk, kOk},
    {"jpeg-odd/orientation/Landscape_2.jpg", {1800, 1200}, kOk, kOk},
    {"jpeg-odd/orientation/Landscape_3.jpg", {1800, 1200}, kOk, kOk},
    {"jpeg-odd/orientation/Landscape_4.jpg", {1800, 1200}, kOk, kOk},
    {"jpeg-odd/orientation/Landscape_5.jpg", {1200, 1800}, kOk, kOk},
    {"jpeg-odd/orientation/Landscape_6.jpg", {1200, 1800}, kOk, kOk},
    {"jpeg-odd/orientation/Landscape_7.jpg", {1200, 1800}, kOk, kOk},
    {"jpeg-odd/orientation/Landscape_8.jpg", {1200, 1800}, kOk, kOk},
    {"jpeg-odd/progressive/jpg-progressive.jpg", {32, 32}, kOk, kOk},
    {"jpeg-odd/progressive/progressive3.jpg", {650, 470}, kOk, kOk},
    {"jpeg-odd/progressive/testorig_rot270_420_fastdct_q75_prog_rst100.jpg", {149, 227}, kOk, kOk},
    {"jpeg-odd/grayscale/hopper_gray.jpg", {128, 128}, kOk, kOk},
    {"jpeg-odd/grayscale/testorig_grayscale_q80_rst8.jpg", {227, 149}, kOk, kOk},
    {"jpeg-odd/grayscale/grayscale_large.jpg", {1000, 1}, kOk, kOk},
    {"jpeg-odd/grayscale/grayscale_long.jpg", {1, 1000}, kOk, kOk},
    {"jpeg-odd/cmyk/jpg-cmyk-1.jpg", {32, 32}, kOk, kOk},
    {"jpeg-odd/cmyk/ycck.jpg", {500, 333}, kOk, kOk},
    {"jpeg-odd/cmyk/testorig_rot180_cmyk_411_q50_opt_rst1B_test1icc.jpg", {227, 149}, kOk, kOk},
    {"jpeg-odd/icc/icc_profile_big.jpg", {425, 250}, kOk, kOk},
    {"jpeg-odd/icc/jpg-srgb-icc.jpg", {1, 1}, kOk, kOk},
    {"jpeg-odd/restart/restarts.jpg", {33, 33}, kOk, kOk},
    {"jpeg-odd/restart/testorig_transpose_440_q90_ari_rst1.jpg", {149, 227}, kOk, kOk},
    {"jpeg-odd/restart/mjpeg.jpg", {960, 720}, kOk, kOk},
    {"jpeg-odd/subsampling/testorig_vflip_410_q10_baseline.jpg", {227, 149}, kOk, kOk},
    {"jpeg-odd/subsampling/testorig_transverse_422_q95_prog_ari.jpg", {149, 227}, kOk, kOk},
    {"jpeg-odd/subsampling/testorig_rot90_441_q25_scan_script.jpg", {149, 227}, kOk, kOk},
    {"jpeg-odd/subsampling/testorig_hflip_2x4_q1_rst16.jpg", {227, 149}, kOk, kOk},
    {"jpeg-odd/subsampling/Panasonic_DMC-FZ30.jpg", {100, 75}, kOk, kOk},
    {"jpeg-odd/subsampling/Nikon_COOLPIX_P1.jpg", {100, 75}, kOk, kOk},
    {"jpeg-odd/misc/rgb.jpg", {500, 333}, kOk, kOk},
    {"jpeg-odd/misc/hopper_16bit_qtables.jpg", {128, 128}, kOk, kOk},
    {"jpeg-odd/misc/jpg-size-1x1.jpg", {1, 1}, kOk, kOk},
    {"jpeg-odd/misc/jpg-size-17x17.jpg", {17, 17}, kOk, kOk},
    {"jpeg-odd/misc/random8_91x100_lossless_psv1_pt0.jpg", {}, kBad, kBad},
    {"jpeg-odd/corrupt/truncated.jpg", {290, 442}, kOk, kOk},
    {"jpeg-odd/corrupt/truncated_jpeg.jpg", {100, 100}, kOk, kOk},
    {"jpeg-odd/corrupt/empty.jpg", {0, 0}, kOk, kBad},
    {"jpeg-odd/corrupt/missing-sof.jpg", {}, kBad, kBad},
    {"jpeg-odd/corrupt/extraneous-data.jpg", {16, 16}, kOk, kOk},
    {"jpeg-odd/corrupt/invalid-component-id-55.jpg", {}, kBad, kBad},
    {"jpeg-odd/corrupt/max_size.jpg", {}, kBig, kBig},
    {"jpeg-odd/corrupt/null_height.jpg", {}, kBad, kBad},
    {"jpeg-odd/corrupt/junk_jpeg_header.jpg", {1024, 768}, kOk, kOk},
    {"jpeg-odd/corrupt/8x8_420_tables.jpg", {}, kBad, kBad},
    {"libjpeg/testorig.jpg", {227, 149}, kOk, kOk},
    {"libjpeg/testimgint.jpg", {227, 149}, kOk, kOk},
    {"libjpeg/testimgari.jpg", {227, 149}, kOk, kOk},
    {"libjpeg/monkey12.jpg", {}, kBad, kBad},
    {"libjpeg/testorig12.jpg", {}, kBad, kBad},
    {"photos/olympus_e-p3_4032x3024.jpg", {4032, 3024}, kOk, kOk},
    {"photos/iphone6_hdr_3264x2448.jpg", {3264, 2448}, kOk, kOk},
    {"photos/seeding_by_Clements_Engelhardt.jpg", {5312, 2988}, kOk, kOk},
    {"photos/Kleiber_by_Lukas_Baubkus.jpg", {6028, 3391}, kOk, kOk},
};

std::vector<std::string> sample_jpeg_paths() {
    std::vector<std::string> paths;
    for (const char* folder : {"jpeg-odd", "photos"}) {
        for (const auto& entry : fs::recursive_directory_iterator(testdata_dir() / folder)) {
            if (entry.is_regular_file()) paths.push_back(fs::relative(entry.path(), testdata_dir()).string());
        }
    }
    for (const auto& entry : fs::directory_iterator(testdata_dir() / "libjpeg")) {
        if (entry.path().extension() == ".jpg")
            paths.push_back(fs::relative(entry.path(), testdata_dir()).string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Checks in both directions, so a new sample without a table row fails, and so does a row whose
// file is gone.
TEST(JpegSampleFiles, EveryFileIsDescribedInTheTable) {
    SKIP_WITHOUT_TESTDATA();
    std::set<std::string> described;
    for (const SampleFile& sample : kSampleFiles) described.insert(sample.path);
    for (const std::string& path : sample_jpeg_paths()) {
        EXPECT_TRUE(described.count(path)) << path << " is in the shared samples but not in the table";
    }
    for (const SampleFile& sample : kSampleFiles) {
        EXPECT_TRUE(fs::exists(testdata_dir() / sample.path))
            << sample.path << " is in the table but missing";
    }
}

TEST(JpegSampleFiles, ProbeGivesTheFrameSizeOrFails) {
    SKIP_WITHOUT_TESTDATA();
    for (const SampleFile& sample : kSampleFiles) {
        SCOPED_TRACE(sample.path);
        ImageSize size;
        const Outcome outcome =
            outcome_of([&] { size = read_jpeg_header((testdata_dir() / sample.path).string()).stored; });
        EXPECT_EQ(outcome, sample.probe);
        if (outcome == Outcome::Succeeds) {
            EXPECT_EQ(text(size), text(sample.size));
        }
    }
}

TEST(JpegSampleFiles, DecodeDeliversEveryRowOrFails) {
    SKIP_WITHOUT_TESTDATA();
    for (const SampleFile& sample : kSampleFiles) {
        // Every file is decoded once for each combination of mode and palette, and all four must
        // give the table's outcome.
        for (const JpegDecodeOptions& options : {kAccurate, kFast, kAccuratePalette, kFastPalette}) {
            SCOPED_TRACE(std::string(sample.path) + ", " + describe(options));
            CountingSink sink;
            const Outcome outcome =
                outcome_of([&] { decode_jpeg((testdata_dir() / sample.path).string(), options, sink); });
            EXPECT_EQ(outcome, sample.decode);
            if (outcome != Outcome::Succeeds) {
                // A decode that fails must not have delivered any row, so the error has to surface
                // before the sink receives pixels.
                EXPECT_EQ(sink.rows, 0);
                continue;
            }
            // Exactly one start, and one row for each line of the stored height.
            EXPECT_EQ(sink.starts, 1);
            EXPECT_EQ(text(sink.size), text(sample.size));
            EXPECT_EQ(sink.rows, sample.size.height);
        }
    }
}

// ---------------------------------------------------------------------------
// Pixels, against libjpeg-turbo's own djpeg with the same parameters

struct DjpegCase {
    const char* path;
    JpegDecodeOptions options;
    const char* djpeg_switches;
};

// djpeg's defaults match ours where the table does not name them: fancy
// upsampling, block smoothing for progressive files, Floyd-Steinberg two-pass
// quantisation. Its PNM writer expands a colour map and turns CMYK into RGB as
// C x K / 255 of the stored, Adobe-inverted, samples.
const DjpegCase kDjpegCases[] = {
    {"libjpeg/testorig.jpg", kAccurate, "-dct float"},
    {"libjpeg/testorig.jpg", kFast, "-dct fast"},
    {"libjpeg/testorig.jpg", kAccuratePalette, "-dct float -colors 236"},
    {"libjpeg/testorig.jpg", kFastPalette, "-dct fast -colors 236 -onepass -dither ordered"},
    {"libjpeg/testimgari.jpg", kAccurate, "-dct float"},
    {"jpeg-odd/progressive/progressive3.jpg", kAccurate, "-dct float"},
    {"jpeg-odd/progressive/progressive3.jpg", kAccuratePalette, "-dct float -colors 236"},
    {"jpeg-odd/subsampling/testorig_transverse_422_q95_prog_ari.jpg", kAccurate, "-dct float"},
    {"jpeg-odd/subsampling/testorig_rot90_441_q25_scan_script.jpg", kFast, "-dct fast"},
    {"jpeg-odd/misc/rgb.jpg", kAccurate, "-dct float"},
    {"jpeg-odd/grayscale/hopper_gray.jpg", kAccurate, "-dct float -colors 236"},
    {"jpeg-odd/grayscale/hopper_gray.jpg", kFast, "-dct fast -colors 236 -onepass -dither ordered"},
    {"jpeg-odd/grayscale/testorig_grayscale_q80_rst8.jpg", kAccuratePalette, "-dct float -colors 236"},
    {"jpeg-odd/cmyk/jpg-cmyk-1.jpg", kAccurate, "-dct float"},
    {"jpeg-odd/cmyk/ycck.jpg", kAccurate, "-dct float"},
    {"jpeg-odd/cmyk/ycck.jpg", kFastPalette, "-dct fast"},
    {"jpeg-odd/cmyk/testorig_rot180_cmyk_411_q50_opt_rst1B_test1icc.jpg", kAccurate, "-dct float"},
    {"jpeg-odd/corrupt/truncated.jpg", kAccurate, "-dct float"},
    {"jpeg-odd/corrupt/truncated_jpeg.jpg", kAccurate, "-dct float"},
    {"jpeg-odd/restart/mjpeg.jpg", kAccurate, "-dct float"},
};

// Fixed path; the pixel test skips itself when the tool is absent.
constexpr const char* kDjpeg = "/usr/bin/djpeg";

// The decoder's rows as stored, inks rendered without a profile as djpeg
// renders them, with no colour conversion and no turning.
Bitmap decode_as_stored(const std::string& path, const JpegDecodeOptions& options) {
    // Collects each row into a bitmap of the frame's own format; to_rgb24 then widens it so it can
    // be compared with djpeg's 24-bit output.
    class Collector final : public DecodedRowSink {
    public:
        void start(DecodedFrame& frame) override { image = Bitmap::blank(frame.width, frame.height, frame.format); }
        std::uint64_t bytes_held(const DecodedFrame&) const override { return 0; }
        void row(const std::uint8_t* pixels) override {
            // next_row counts rows in arrival order, so this relies on rows arriving top to
            // bottom.
            const auto target = image.row(next_row++);
            // target.size() is one row in the frame's format, so exactly that many bytes are taken
            // from pixels.
            std::copy_n(pixels, target.size(), target.begin());
        }
        Bitmap image;
        int next_row = 0;
    } collector;
    decode_jpeg(path, options, collector);
    return to_rgb24(collector.image);
}

// djpeg's stderr is discarded; run_and_capture's status check alone decides whether a reference
// exists. The comparison demands exact equality, with no tolerance.
TEST(JpegDecodePixels, EqualDjpegWithTheSameParameters) {
    SKIP_WITHOUT_TESTDATA();
    if (!fs::exists(kDjpeg)) GTEST_SKIP() << kDjpeg << " (libjpeg-turbo-progs) is not installed";
    for (const DjpegCase& example : kDjpegCases) {
        const std::string path = (testdata_dir() / example.path).string();
        SCOPED_TRACE(std::string(example.path) + ", " + describe(example.options) + " vs djpeg " +
                     example.djpeg_switches);
        const auto reference = run_and_capture(std::string(kDjpeg) + " " + example.djpeg_switches + " -pnm " +
                                               quoted(path) + " 2>/dev/null");
        ASSERT_TRUE(reference.has_value()) << "djpeg failed";
        const Bitmap want = parse_pnm(*reference);
        const Bitmap have = decode_as_stored(path, example.options);
        EXPECT_EQ(first_difference(have, want), "");
    }
}

TEST(JpegDecodePixels, GrayscaleComesAsEqualChannelsOnTheQuantisersLevels) {
    // A full ramp holds all 256 levels; the library's one-pass quantiser maps it
    // onto 236 evenly spread levels, (j * 255 + 117) / 235 for j = 0 .. 235.
    FixtureJpeg ramp;
    // With a width of 512 and samples of x / 2, every level from 0 to 255 fills two neighbouring
    // columns.
    ramp.width = 512;
    ramp.height = 16;
    ramp.components = 1;
    ramp.colour_space = JCS_GRAYSCALE;
    for (int y = 0; y < ramp.height; ++y) {
        for (int x = 0; x < ramp.width; ++x) ramp.samples.push_back(static_cast<std::uint8_t>(x / 2));
    }
    std::set<int> quantiser_levels;
    // For example, j = 1 gives (255 + 117) / 235 = 1, and j = 235 gives 60042 / 235 = 255.
    for (int j = 0; j < 236; ++j) quantiser_levels.insert((j * 255 + 117) / 235);

    ScratchFolder folder;
    const std::string path = folder.write("ramp.jpg", make_jpeg(ramp));
    // Only the non-palette modes are run, yet the checks below still expect the quantiser's levels
    // for this grayscale file.
    for (const JpegDecodeOptions& options : {kAccurate, kFast}) {
        SCOPED_TRACE(describe(options));
        const Bitmap decoded = decode_jpeg_to_bitmap(path, options);
        std::set<int> levels;
        for (std::size_t i = 0; i < decoded.pixels.size(); i += 3) {
            // ASSERT stops at the first pixel with unequal channels instead of flooding the log.
            ASSERT_EQ(decoded.pixels[i], decoded.pixels[i + 1]) << "pixel " << i / 3;
            ASSERT_EQ(decoded.pixels[i], decoded.pixels[i + 2]) << "pixel " << i / 3;
            levels.insert(decoded.pixels[i]);
        }
        EXPECT_LE(levels.size(), 236u);
        for (int level : levels) EXPECT_TRUE(quantiser_levels.count(level)) << "level " << level;
        // Dithering spreads the ramp over the levels instead of banding it onto a few.
        EXPECT_GE(levels.size(), 200u);
    }
}

TEST(JpegDecodePixels, ColourIsQuantisedOnlyForAPaletteScreen) {
    // The gradient holds far more than 236 colours, so the two plain modes must keep more than 236
    // and the two palette modes must bring them to 236 or fewer.
    const Bitmap picture = colour_gradient(160, 120);
    ScratchFolder folder;
    const std::string path = folder.write("gradient.jpg", make_jpeg(rgb_fixture(picture)));
    const auto colour_count = [](const Bitmap& bitmap) {
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i < bitmap.pixels.size(); i += 3) {
            // Packs r, g and b into one 24-bit key; for example, (1, 2, 3) becomes 0x010203.
            colours.insert(static_cast<std::uint32_t>(bitmap.pixels[i] << 16 | bitmap.pixels[i + 1] << 8 |
                                                      bitmap.pixels[i + 2]));
        }
        return colours.size();
    };
    EXPECT_GT(colour_count(decode_jpeg_to_bitmap(path, kAccurate)), 236u);
    EXPECT_GT(colour_count(decode_jpeg_to_bitmap(path, kFast)), 236u);
    EXPECT_LE(colour_count(decode_jpeg_to_bitmap(path, kAccuratePalette)), 236u);
    EXPECT_LE(colour_count(decode_jpeg_to_bitmap(path, kFastPalette)), 236u);
}

// Four 16 x 16 patches of flat ink (C, M, Y, K as amounts of ink) and the RGB
// each shows on white paper: every channel is white x (1 - ink) x (1 - black).
struct InkPatch {
    std::array<std::uint8_t, 4> ink;
    Rgb want;
};

// Worked example, last patch: red = 255 x (1 - 64/255) x (1 - 64/255) = 191 x 191 / 255 = 143,
// green = 255 x 191 / 255 = 191, and blue = 127 x 191 / 255 = 95.
const InkPatch kInkPatches[] = {
    {{0, 255, 255, 0}, {255, 0, 0}},
    {{255, 128, 0, 0}, {0, 127, 255}},
    {{0, 0, 0, 128}, {127, 127, 127}},
    {{64, 0, 128, 64}, {143, 191, 95}},
};

// Four patches side by side, 16 columns each, so x / 16 picks the patch; samples are interleaved
// C, M, Y, K for each pixel. adobe_marker and the sample inversion always change together.
FixtureJpeg ink_fixture(bool adobe) {
    FixtureJpeg fixture;
    fixture.width = 64;
    fixture.height = 16;
    fixture.components = 4;
    fixture.colour_space = JCS_CMYK;
    fixture.adobe_marker = adobe;
    for (int y = 0; y < fixture.height; ++y) {
        for (int x = 0; x < fixture.width; ++x) {
            for (std::uint8_t ink : kInkPatches[x / 16].ink) {
                // Adobe applications store 255 for no ink.
                fixture.samples.push_back(adobe ? static_cast<std::uint8_t>(255 - ink) : ink);
            }
        }
    }
    return fixture;
}

TEST(JpegDecodePixels, CmykBecomesTheColourOfItsInks) {
    ScratchFolder folder;
    for (const bool adobe : {false, true}) {
        SCOPED_TRACE(adobe ? "Adobe marker, inverted samples" : "no Adobe marker, plain samples");
        const std::string path = folder.write("inks.jpg", make_jpeg(ink_fixture(adobe)));
        const Bitmap decoded = decode_jpeg_to_bitmap(path, kAccurate);
        ASSERT_EQ(decoded.width, 64);
        for (int patch = 0; patch < 4; ++patch) {
            // The centre of a flat patch survives quality 100 within rounding.
            const auto pixel = decoded.row(8).subspan(static_cast<std::size_t>(3 * (16 * patch + 8)), 3);
            const Rgb have{pixel[0], pixel[1], pixel[2]};
            const Rgb want = kInkPatches[patch].want;
            // A tolerance of 2 per channel covers rounding in compression and in the ink
            // conversion.
            EXPECT_LE(std::abs(have.r - want.r), 2)
                << "patch " << patch << " red: have " << +have.r << ", want " << +want.r;
            EXPECT_LE(std::abs(have.g - want.g), 2)
                << "patch " << patch << " green: have " << +have.g << ", want " << +want.g;
            EXPECT_LE(std::abs(have.b - want.b), 2)
                << "patch " << patch << " blue: have " << +have.b << ", want " << +want.b;
        }
    }
}

TEST(JpegDecodePixels, AFileOfTwoComponentsIsRefusedAfterItsHeader) {
    FixtureJpeg fixture;
    fixture.width = 16;
    fixture.height = 8;
    fixture.components = 2;
    fixture.colour_space = JCS_UNKNOWN;
    fixture.samples.assign(16 * 8 * 2, 90);
    ScratchFolder folder;
    const std::string path = folder.write("two.jpg", make_jpeg(fixture));
    // The probe still reads the size of a two-component file; only decoding refuses it.
    EXPECT_EQ(text(probe_jpeg(path)), "16 x 8");
    for (const JpegDecodeOptions& options : {kAccurate, kFastPalette}) {
        SCOPED_TRACE(describe(options));
        CountingSink sink;
        EXPECT_THROW(decode_jpeg(path, options, sink), MalformedImage);
        // The refusal must come before the sink's start.
        EXPECT_EQ(sink.starts, 0);
    }
}

TEST(JpegDecodePixels, AFileCutAfterItsHeaderStillGivesEveryRow) {
    const Bitmap picture = colour_gradient(48, 40);
    ScratchFolder folder;
    // header_only drops all entropy-coded data and EOI, yet the decoder must still call start once
    // and deliver all 40 rows, with none before start.
    const std::string path = folder.write("cut.jpg", header_only(make_jpeg(rgb_fixture(picture))));
    RecordingSink sink;
    decode_jpeg(path, kAccurate, sink);
    EXPECT_EQ(sink.starts, 1);
    EXPECT_EQ(text(sink.size), "48 x 40");
    EXPECT_EQ(sink.rows.size(), 40u);
    EXPECT_FALSE(sink.rows_before_start);
}

// ---------------------------------------------------------------------------
// Limits

TEST(JpegLimits, AHeaderOverThePixelBudgetIsRefusedBeforeTheSinkStarts) {
    // 65500 is the largest side the library itself accepts; 65500 x 65500 is
    // four times our budget.
    const Bytes small = make_jpeg(rgb_fixture(colour_gradient(16, 16)));
    ScratchFolder folder;
    const std::string path = folder.write("huge.jpg", with_frame_size(small, 65500, 65500));
    EXPECT_EQ(text(probe_jpeg(path)), "65500 x 65500");
    // The sink refuses to start, so that a missing check fails here at once
    // instead of decoding four gigapixels.
    FailingSink sink(-1);
    // ImageTooLarge must come before start. Otherwise FailingSink(-1) throws SinkFailure, which
    // EXPECT_THROW reports as the wrong exception type.
    EXPECT_THROW(decode_jpeg(path, kAccurate, sink), ImageTooLarge);
    EXPECT_EQ(sink.starts, 0);
}

TEST(JpegLimits, ProgressiveBuffersOverTheMemoryBoundAreRefused) {
    // 32768 x 32768 is exactly the pixel budget, but a progressive 4:4:4 file
    // that size needs 6 GiB of coefficients: the library must give up before
    // allocating them, not after.
    FixtureJpeg fixture = rgb_fixture(colour_gradient(64, 64));
    fixture.progressive = true;
    fixture.full_resolution_chroma = true;
    ScratchFolder folder;
    // The coded data is still the 64 x 64 picture; only the frame header claims 32768 x 32768.
    const std::string path = folder.write("deep.jpg", with_frame_size(make_jpeg(fixture), 32768, 32768));
    FailingSink sink(-1);
    EXPECT_THROW(decode_jpeg(path, kAccurate, sink), ImageTooLarge);
    EXPECT_EQ(sink.starts, 0);
}

TEST(JpegLimits, AFileOfEndlessScansIsRefused) {
    FixtureJpeg fixture = rgb_fixture(colour_gradient(32, 32));
    fixture.progressive = true;
    const Bytes progressive = make_jpeg(fixture);
    // Appending copies of the last scan before a new EOI makes a file of many scans. Twenty copies
    // must still decode all 32 rows, while 1200 must throw MalformedImage before any row, so the
    // limit lies between those counts.
    const std::vector<Segment> segments = split_segments(progressive);
    ASSERT_EQ(segments.back().marker, 0xD9);
    // The segment before EOI, which the assertion below requires to be a scan.
    const Segment& last_scan = segments[segments.size() - 2];
    ASSERT_EQ(last_scan.marker, 0xDA);

    // The repeated scans only make the library warn, so without a limit all of
    // them would be decoded.
    const auto with_repeats = [&](int repeats) {
        // Keeps everything up to the end of the last scan, then adds the repeats and a new EOI.
        Bytes bytes(progressive.begin(), progressive.begin() + static_cast<std::ptrdiff_t>(last_scan.end));
        for (int i = 0; i < repeats; ++i) {
            bytes.insert(bytes.end(), progressive.begin() + static_cast<std::ptrdiff_t>(last_scan.start),
                         progressive.begin() + static_cast<std::ptrdiff_t>(last_scan.end));
        }
        bytes.push_back(0xFF);
        bytes.push_back(0xD9);
        return bytes;
    };
    ScratchFolder folder;
    CountingSink few_sink;
    EXPECT_NO_THROW(decode_jpeg(folder.write("few.jpg", with_repeats(20)), kAccurate, few_sink));
    EXPECT_EQ(few_sink.rows, 32);
    CountingSink many_sink;
    EXPECT_THROW(decode_jpeg(folder.write("many.jpg", with_repeats(1200)), kAccurate, many_sink),
                 MalformedImage);
    EXPECT_EQ(many_sink.rows, 0);
}

// ---------------------------------------------------------------------------
// The probe

TEST(JpegProbe, AnEmptyFileIsAnEmptyImage) {
    ScratchFolder folder;
    // An empty file probes as 0 x 0 rather than failing, as the empty.jpg row of the sample table
    // also expects.
    EXPECT_EQ(text(probe_jpeg(folder.write("empty.jpg", {}))), "0 x 0");
}

TEST(JpegProbe, ReadsOnlyTheHeader) {
    const Bytes header = header_only(make_jpeg(rgb_fixture(colour_gradient(40, 24))));
    Bytes file = header;
    std::mt19937 noise(7);
    // Pads the 40 x 24 header with 32 MiB of pseudo-random bytes from a fixed seed, so the padding
    // is the same on every run.
    file.resize(header.size() + (32u << 20));
    std::generate(file.begin() + static_cast<std::ptrdiff_t>(header.size()), file.end(),
                  [&] { return static_cast<std::uint8_t>(noise()); });
    ScratchFolder folder;
    const std::string header_path = folder.write("header.jpg", header);
    const std::string padded_path = folder.write("padded.jpg", file);

    EXPECT_EQ(text(probe_jpeg(header_path)), "40 x 24");
    // The first probe runs before this reading, so the measured window covers the padded probe
    // only.
    const auto before = bytes_read_by_process();
    if (!before) GTEST_SKIP() << "/proc/self/io is not readable here";
    EXPECT_EQ(text(probe_jpeg(padded_path)), "40 x 24");
    const std::uint64_t read = *bytes_read_by_process() - *before;
    // The bound is far below the 32 MiB of padding: reading the file through fails the test, while
    // reading the header with some buffering passes.
    EXPECT_LT(read, 1u << 20) << "the probe read " << read << " bytes of a " << file.size() << "-byte file";
}

TEST(JpegProbe, RefusesWhatIsNotARegularFileWithoutWaiting) {
    ScratchFolder folder;
    const std::string fifo = folder.file("pipe.jpg");
    // Opening a FIFO for reading blocks until a writer appears, so both calls must reject it as a
    // non-regular file before any read; the directory and the missing path must also give
    // FileError.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder.file("folder.jpg"));
    for (const std::string& path : {fifo, folder.file("folder.jpg"), folder.file("missing.jpg")}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(probe_jpeg(path), FileError);
        CountingSink sink;
        EXPECT_THROW(decode_jpeg(path, kAccurate, sink), FileError);
    }
}

// ---------------------------------------------------------------------------
// Releasing the library and the file on every path

TEST(JpegRelease, AFailingSinkPassesItsExceptionAndLeavesNothingOpen) {
    ScratchFolder folder;
    const std::string path = folder.write("plain.jpg", make_jpeg(rgb_fixture(colour_gradient(32, 32))));
    FixtureJpeg progressive_fixture = rgb_fixture(colour_gradient(32, 32));
    progressive_fixture.progressive = true;
    const std::string progressive = folder.write("progressive.jpg", make_jpeg(progressive_fixture));
    // Counted once before the loop: after every failure, whether in start or at row 0, 5 or 31,
    // the count must be unchanged, and SinkFailure must reach the test with its type intact.
    const std::size_t descriptors = open_descriptor_count();
    for (const std::string& file : {path, progressive}) {
        for (const int fail_at : {-1, 0, 5, 31}) {
            SCOPED_TRACE(file + ", failing at " + (fail_at < 0 ? "start" : "row " + std::to_string(fail_at)));
            FailingSink sink(fail_at);
            EXPECT_THROW(decode_jpeg(file, kAccurate, sink), SinkFailure);
            // The sanitizer's leak check at exit would report a decompressor that
            // was not destroyed; the descriptor count shows the file was closed.
            EXPECT_EQ(open_descriptor_count(), descriptors);
        }
    }
}

TEST(JpegRelease, LibraryFailuresLeaveNothingOpen) {
    ScratchFolder folder;
    const Bytes good = make_jpeg(rgb_fixture(colour_gradient(16, 16)));
    // Keeps everything before the first SOF0 and then ends with EOI, giving a file of tables with
    // no frame.
    Bytes tables_only(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(
                                                       find_segment(split_segments(good), {0xC0}).start));
    tables_only.push_back(0xFF);
    tables_only.push_back(0xD9);
    const std::string no_image = folder.write("no_image.jpg", tables_only);
    const std::string too_large = folder.write("too_large.jpg", with_frame_size(good, 65500, 65500));
    const std::string empty = folder.write("empty.jpg", {});
    const std::size_t descriptors = open_descriptor_count();
    for (const std::string& file : {no_image, too_large, empty}) {
        SCOPED_TRACE(file);
        CountingSink sink;
        // EXPECT_ANY_THROW is used because the three files do not all fail with the same exception
        // type.
        EXPECT_ANY_THROW(decode_jpeg(file, kAccurate, sink));
        EXPECT_EQ(open_descriptor_count(), descriptors);
    }
    EXPECT_THROW(probe_jpeg(no_image), MalformedImage);
    EXPECT_EQ(open_descriptor_count(), descriptors);
}

// ---------------------------------------------------------------------------
// Encoding

// IJG quality scaling of the standard tables, entries clamped to 1 .. 255 for
// baseline.
std::array<int, 64> scaled_table(const std::array<int, 64>& base, int quality) {
    // For example, quality 50 gives scale 100 and leaves the base tables unchanged, while quality
    // 90 gives scale 20, so the luminance entry 16 becomes (16 x 20 + 50) / 100 = 3.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::array<int, 64> table{};
    for (std::size_t i = 0; i < 64; ++i) table[i] = std::clamp((base[i] * scale + 50) / 100, 1, 255);
    return table;
}

// The example tables of the JPEG standard, row by row.
// clang-format off
constexpr std::array<int, 64> kLuminanceBase = {
    16, 11, 10, 16,  24,  40,  51,  61,
    12, 12, 14, 19,  26,  58,  60,  55,
    14, 13, 16, 24,  40,  57,  69,  56,
    14, 17, 22, 29,  51,  87,  80,  62,
    18, 22, 37, 56,  68, 109, 103,  77,
    24, 35, 55, 64,  81, 104, 113,  92,
    49, 64, 78, 87, 103, 121, 120, 101,
    72, 92, 95, 98, 112, 100, 103,  99};
constexpr std::array<int, 64> kChrominanceBase = {
    17, 18, 24, 47, 99, 99, 99, 99,
    18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99};
// clang-format on

// DQT lists a table in zigzag order: walking the anti-diagonals of the 8 x 8
// block, alternately up and to the right, then down and to the left.
std::array<int, 64> zigzag_to_row_order() {
    // order[k] is the row-major index of the k-th zigzag entry: k = 0, 1, 2, 3 give 0, 1, 8, 16.
    std::array<int, 64> order{};
    std::size_t k = 0;
    for (int diagonal = 0; diagonal < 15; ++diagonal) {
        for (int step = 0; step <= diagonal; ++step) {
            const int row = diagonal % 2 == 0 ? diagonal - step : step;
            const int column = diagonal - row;
            // Diagonals 8 to 14 run partly outside the block, and this check skips those
            // positions, so k ends at 64.
            if (row < 8 && column < 8) order[k++] = row * 8 + column;
        }
    }
    return order;
}

// Counts of codes per length of the standard Huffman tables, by (class, id).
const std::map<int, std::array<int, 16>> kStandardHuffmanCounts = {
    {0x00, {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
    {0x01, {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
    {0x10, {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d}},
    {0x11, {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}},
};

TEST(JpegEncode, WritesABaselineJfifFileWithTheStandardTablesAtTheQuality) {
    // Each quality's file is walked segment by segment between APP0 and EOI. Any marker other than
    // DQT, DHT, SOF0 or SOS fails, so no extra segment and no progressive frame may appear.
    const std::array<int, 64> zigzag = zigzag_to_row_order();
    for (const int quality : {50, 70, 90}) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        const Bytes file = encode_jpeg(colour_gradient(37, 23), quality);
        const std::vector<Segment> segments = split_segments(file);
        ASSERT_GE(segments.size(), 3u);
        EXPECT_EQ(segments.front().marker, 0xD8);
        EXPECT_EQ(segments.back().marker, 0xD9);
        EXPECT_EQ(segments.back().end, file.size());

        ASSERT_EQ(segments[1].marker, 0xE0) << "APP0 must follow SOI";
        const Bytes jfif(file.begin() + static_cast<std::ptrdiff_t>(segments[1].payload()),
                         file.begin() + static_cast<std::ptrdiff_t>(segments[1].end));
        const Bytes want_jfif = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
        EXPECT_EQ(jfif, want_jfif) << "identifier, version 1.01, unit 0, density 1:1, no thumbnail";

        const std::array<int, 64>* bases[] = {&kLuminanceBase, &kChrominanceBase};
        std::set<int> quant_tables;
        std::set<int> huffman_tables;
        int frames = 0;
        int scans = 0;
        for (std::size_t i = 2; i + 1 < segments.size(); ++i) {
            const Segment& segment = segments[i];
            const std::size_t at = segment.payload();
            switch (segment.marker) {
                case 0xDB: {
                    // The first DQT byte holds the entry precision in its high nibble and the
                    // table id in its low nibble; ids 0 and 1 pick the luminance and chrominance
                    // bases.
                    const int id = file[at] & 0x0F;
                    ASSERT_EQ(file[at] >> 4, 0) << "8-bit entries";
                    ASSERT_LT(id, 2);
                    const std::array<int, 64> want = scaled_table(*bases[id], quality);
                    for (std::size_t k = 0; k < 64; ++k) {
                        // zigzag[k] turns the k-th stored entry into the row-major index that
                        // scaled_table uses.
                        EXPECT_EQ(file[at + 1 + k], want[static_cast<std::size_t>(zigzag[k])])
                            << "table " << id << ", zigzag entry " << k;
                    }
                    quant_tables.insert(id);
                    break;
                }
                case 0xC4: {
                    // The first DHT byte is class in the high nibble and id in the low one,
                    // matching the map's keys: 0x00 and 0x01 are DC tables, and 0x10 and 0x11 are
                    // AC tables.
                    const int table = file[at];
                    ASSERT_TRUE(kStandardHuffmanCounts.count(table)) << "Huffman table " << table;
                    const std::array<int, 16> want = kStandardHuffmanCounts.at(table);
                    for (std::size_t length = 0; length < 16; ++length) {
                        // Only the 16 counts of codes per length are compared, not the symbol
                        // values that follow them.
                        EXPECT_EQ(file[at + 1 + length], want[length])
                            << "table " << table << ", length " << length + 1;
                    }
                    huffman_tables.insert(table);
                    break;
                }
                case 0xC0: {
                    ++frames;
                    EXPECT_EQ(file[at], 8) << "precision";
                    EXPECT_EQ(be16(file, at + 1), 23) << "height";
                    EXPECT_EQ(be16(file, at + 3), 37) << "width";
                    ASSERT_EQ(file[at + 5], 3) << "components";
                    // Luminance at 2 x 2 against 1 x 1 for both chroma components is 4:2:0
                    // subsampling; both chroma components share table 1.
                    const std::uint8_t want_sampling[] = {0x22, 0x11, 0x11};
                    const std::uint8_t want_table[] = {0, 1, 1};
                    for (std::size_t c = 0; c < 3; ++c) {
                        EXPECT_EQ(file[at + 7 + 3 * c], want_sampling[c]) << "sampling of component " << c;
                        EXPECT_EQ(file[at + 8 + 3 * c], want_table[c]) << "table of component " << c;
                    }
                    break;
                }
                case 0xDA:
                    ++scans;
                    // The first SOS byte is the number of components in the scan.
                    EXPECT_EQ(file[at], 3) << "one interleaved scan of all components";
                    break;
                default:
                    ADD_FAILURE() << "unexpected marker 0x" << std::hex << int(segment.marker);
            }
        }
        EXPECT_EQ(frames, 1);
        EXPECT_EQ(scans, 1);
        EXPECT_EQ(quant_tables, (std::set<int>{0, 1}));
        EXPECT_EQ(huffman_tables, (std::set<int>{0x00, 0x01, 0x10, 0x11}));
    }
}

constexpr const char* kCjpeg = "/usr/bin/cjpeg";

TEST(JpegEncode, MatchesCjpegWithTheSameSettings) {
    // cjpeg starts from jpeg_set_defaults too; -dct float and -quality (which
    // forces baseline) are the only settings we add.
    if (!fs::exists(kCjpeg)) GTEST_SKIP() << kCjpeg << " (libjpeg-turbo-progs) is not installed";
    const Bitmap picture = colour_gradient(61, 45);
    ScratchFolder folder;
    const std::string ppm = folder.write("picture.ppm", to_ppm(picture));
    for (const int quality : {50, 70, 90}) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        const auto want = run_and_capture(std::string(kCjpeg) + " -dct float -quality " +
                                          std::to_string(quality) + " " + quoted(ppm));
        ASSERT_TRUE(want.has_value()) << "cjpeg failed";
        const Bytes have = encode_jpeg(picture, quality);
        // The sizes are compared separately so that a mismatch reports both lengths.
        EXPECT_EQ(have.size(), want->size());
        // EXPECT_TRUE rather than EXPECT_EQ keeps gtest from printing two whole files on failure.
        EXPECT_TRUE(have == *want) << "the encoded bytes differ from cjpeg's";
    }
}

TEST(JpegEncode, RoundTripOfAGradientStaysClose) {
    // Smooth ramps on all three channels; at quality 90 the mean error must stay within 1.5 per
    // channel, and no channel may be off by more than 8.
    Bitmap picture = Bitmap::blank(200, 150, Bitmap::Format::Rgb24);
    for (int y = 0; y < picture.height; ++y) {
        auto row = picture.row(y);
        for (int x = 0; x < picture.width; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(x * 255 / 199);
            row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / 149);
            // x + y runs from 0 to 199 + 149 = 348, so blue falls from 255 to 0 along the
            // diagonal.
            row[3 * x + 2] = static_cast<std::uint8_t>(255 - (x + y) * 255 / 348);
        }
    }
    ScratchFolder folder;
    const std::string path = folder.write("round.jpg", encode_jpeg(picture, 90));
    const Bitmap decoded = decode_jpeg_to_bitmap(path, kAccurate);
    ASSERT_EQ(decoded.width, picture.width);
    ASSERT_EQ(decoded.height, picture.height);
    int worst = 0;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        // Both operands promote to int, so the difference may be negative before abs.
        const int error = std::abs(decoded.pixels[i] - picture.pixels[i]);
        worst = std::max(worst, error);
        total += static_cast<std::uint64_t>(error);
    }
    const double mean = static_cast<double>(total) / static_cast<double>(picture.pixels.size());
    EXPECT_LE(mean, 1.5) << "mean error per channel";
    EXPECT_LE(worst, 8) << "largest error of a channel";
}

TEST(JpegEncode, APaletteImageEncodesAsItsColours) {
    Bitmap indexed = Bitmap::blank(30, 20, Bitmap::Format::Indexed8);
    // An Indexed8 image must encode to the same bytes as its RGB expansion; i / 7 % 4 cycles
    // through the four colours in runs of 7 pixels.
    indexed.palette = {{255, 0, 0}, {0, 200, 30}, {20, 40, 250}, {250, 250, 250}};
    for (std::size_t i = 0; i < indexed.pixels.size(); ++i)
        indexed.pixels[i] = static_cast<std::uint8_t>(i / 7 % 4);
    EXPECT_TRUE(encode_jpeg(indexed, 70) == encode_jpeg(to_rgb24(indexed), 70));
}

TEST(JpegEncode, RefusesAnImageWithoutPixels) {
    struct Case {
        int width;
        int height;
    };
    // Zero and negative sides must throw MalformedImage; these bitmaps hold no pixel bytes at all.
    for (const Case size : {Case{0, 10}, Case{10, 0}, Case{0, 0}, Case{-3, 5}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        Bitmap bitmap;
        bitmap.width = size.width;
        bitmap.height = size.height;
        EXPECT_THROW(encode_jpeg(bitmap, 90), MalformedImage);
    }
    Bitmap short_of_pixels = Bitmap::blank(10, 10, Bitmap::Format::Rgb24);
    // A 10 x 10 Rgb24 bitmap needs 300 bytes; with 299 the encoder must throw MalformedImage.
    short_of_pixels.pixels.resize(299);
    EXPECT_THROW(encode_jpeg(short_of_pixels, 90), MalformedImage);
}

}  // namespace
}  // namespace vardelo
