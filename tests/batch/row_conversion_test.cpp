/*
 * Tests row_conversion, the step that turns one listed row into a reduced JPEG in the run's output
 * folder. Each test first fills the fixture's host with rows through path_intake, which sets a
 * row's status and cells, and then calls row_conversion by row index. The test then checks the
 * row's Status and ResultSize cells, the file written under host.run_values.output_folder and the
 * preview bitmap left in host.preview. Helpers here read a file's SOF marker and get or set its
 * modification time, so the output format and the carried-over time can be checked.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/path_intake.h"
#include "batch/row_conversion.h"
#include "batch/size_text.h"
#include "batch_fixture.h"
#include "image/jpeg_codec.h"

namespace vardelo {
namespace {

using testing::BatchTest;
using testing::read_bytes;
using testing::write_bytes;

// True when the file is a baseline JPEG: its first frame marker is SOF0.
bool is_baseline_jpeg(const std::vector<std::uint8_t>& bytes) {
    // Walks the segments after the two-byte start marker. Each segment is FF, a marker byte and a
    // big-endian length that counts its own two bytes. The bound keeps the two length bytes at i+2
    // and i+3 inside the buffer.
    for (std::size_t i = 2; i + 3 < bytes.size();) {
        // A segment that does not start with FF ends the walk as not baseline.
        if (bytes[i] != 0xFF) return false;
        const std::uint8_t marker = bytes[i + 1];
        if (marker == 0xC0) return true;
        // Any other frame marker from C1 to CF means a non-baseline frame. C4, C8 and CC lie in
        // that range but are stepped over like any other segment.
        if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) return false;
        // Skips the marker pair plus the stated length. For example, a length of 0x0010 moves i
        // forward by 18.
        i += 2 + (static_cast<std::size_t>(bytes[i + 2]) << 8 | bytes[i + 3]);
    }
    return false;
}

std::time_t mtime_of(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Only whole seconds are compared; the nanosecond part is dropped.
    return info.st_mtim.tv_sec;
}

void set_mtime(const std::string& path, std::time_t seconds, long nanoseconds) {
    // Access time and modification time get the same value, and flag 0 follows symbolic links.
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

class RowConversionTest : public BatchTest {
protected:
    // Takes the paths in and converts every row, as a drop would.
    void take_in_and_convert(const std::vector<std::string>& paths) {
        // Remembers the first new row, so only the rows this call adds are converted, however many
        // rows intake adds for one path.
        const int first = host.row_count();
        for (const std::string& path : paths) path_intake(host, path);
        for (int i = first; i < host.row_count(); ++i) row_conversion(host, i);
    }
    std::string output(const std::string& name) const { return host.run_values.output_folder + "/" + name; }
};

// With SizeOption::Medium a 1600x1200 source becomes 800x600. The name keeps the source's
// upper-case extension and gains _800.
TEST_F(RowConversionTest, WritesAReducedBaselineJpegNamedWithTheSide) {
    host.batch_options.size = SizeOption::Medium;
    const std::string source = make_jpeg("photo.JPG", 1600, 1200);
    take_in_and_convert({source});
    EXPECT_EQ(row(0).cell(Cell::Status), "Gotowe");
    const std::string written = output("photo_800.JPG");
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_EQ(probe_jpeg(written), (ImageSize{800, 600}));
    EXPECT_TRUE(is_baseline_jpeg(read_bytes(written)));
    // The ResultSize cell must be the size_text of the file's real size on disk.
    EXPECT_EQ(row(0).cell(Cell::ResultSize), size_text(static_cast<std::int64_t>(std::filesystem::file_size(written))));
    // The preview is left holding the reduced image, not the 1600x1200 source.
    EXPECT_EQ(host.preview.width, 800);
    EXPECT_EQ(host.preview.height, 600);
}

TEST_F(RowConversionTest, BitmapSourcesBecomeJpgFilesAndKeepTheirColours) {
    // Left half is strong red and right half strong blue, so a swapped or lost channel shows after
    // conversion.
    const Bitmap image = testing::make_rgb_image(64, 32, [](int x, int) {
        return x < 32 ? Rgb{250, 10, 10} : Rgb{10, 10, 250};
    });
    testing::write_bmp(sources.file("scan.BMP"), image);
    take_in_and_convert({sources.file("scan.BMP")});
    ASSERT_EQ(row(0).cell(Cell::Status), "Gotowe");
    // A bitmap source gets a lower-case .jpg name. Its 64 pixel width is kept because it is below
    // the 800 target.
    const Bitmap decoded = decode_jpeg_to_bitmap(output("scan_800.jpg"), {});
    ASSERT_EQ(decoded.width, 64);
    // Row 16 is the middle of the 32 rows. Offsets 3*8 and 3*56 pick pixel 8 in the red half and
    // pixel 56 in the blue half, and +2 is the blue channel.
    const auto left = decoded.row(16);
    EXPECT_GT(left[3 * 8], 200);
    EXPECT_LT(left[3 * 8 + 2], 60);
    EXPECT_GT(left[3 * 56 + 2], 200);
}

TEST_F(RowConversionTest, QualityOptionIsReadAtEncoding) {
    const std::string source = make_jpeg("q.jpg", 300, 200);
    std::vector<std::uintmax_t> sizes;
    // Two quality choices are set in turn. The same source is converted each time, and the second
    // run replaces q_800.jpg, so the file can be measured after each run.
    for (const auto& quality : {std::array<bool, 3>{true, false, false}, std::array<bool, 3>{false, false, true}}) {
        host.batch_options.quality_checked = quality;
        take_in_and_convert({source});
        sizes.push_back(std::filesystem::file_size(output("q_800.jpg")));
    }
    EXPECT_LT(sizes[0], sizes[1]) << "quality 50 must give a smaller file than 90";
}

TEST_F(RowConversionTest, OnlyWaitingRowsAreConvertedAndOthersUntouched) {
    take_in_and_convert({make_jpeg("a.jpg", 20, 20)});
    // Every status other than the waiting one, including the English word, must leave the row as
    // it was.
    for (const char* status : {"Katalog", "Ignoruj", "Gotowe", "Błąd", "Waiting"}) {
        host.rows[0].cell(Cell::Status) = status;
        // A marker value in ResultSize shows whether the conversion touched the row at all.
        host.rows[0].cell(Cell::ResultSize) = "?";
        const FileRow before = host.rows[0];
        const int repaints = host.list_repaints;
        row_conversion(host, 0);
        EXPECT_EQ(host.rows[0], before) << status;
        // The list's repaint counter must not move for a row that is skipped.
        EXPECT_EQ(host.list_repaints, repaints) << status << " must not repaint";
    }
}

TEST_F(RowConversionTest, FailuresMakeErrorRowsAndKeepThePreview) {
    // A small known preview is set first, so the test can show that no failed row replaces it.
    host.preview = testing::make_rgb_image(3, 3, [](int, int) { return Rgb{1, 2, 3}; });
    const Bitmap before = host.preview;
    const std::string deleted = make_jpeg("gone.jpg", 20, 20);
    // The row is listed while the file exists and is deleted before conversion, so reading it
    // fails only at conversion.
    path_intake(host, deleted);
    std::filesystem::remove(deleted);
    // Empty files of both kinds are listed and must also fail at conversion.
    write_bytes(sources.file("empty.jpg"), {});
    write_bytes(sources.file("empty.bmp"), {});
    path_intake(host, sources.file("empty.jpg"));
    path_intake(host, sources.file("empty.bmp"));
    for (int i = 0; i < host.row_count(); ++i) row_conversion(host, i);

    EXPECT_EQ(statuses(), (std::vector<std::string>{"Błąd", "Błąd", "Błąd"}));
    for (const FileRow& r : host.rows) EXPECT_EQ(r.cell(Cell::ResultSize), "?") << r.caption;
    EXPECT_EQ(host.preview.pixels, before.pixels);
    // No partial output file may be left behind by any failure.
    EXPECT_TRUE(std::filesystem::is_empty(host.run_values.output_folder)) << "no file may be written";
}

TEST_F(RowConversionTest, AMissingOrReadOnlyOutputFolderFailsEveryRow) {
    path_intake(host, make_jpeg("a.jpg", 20, 20));
    path_intake(host, make_jpeg("b.jpg", 20, 20));
    // Row 0 is converted with the output folder gone.
    std::filesystem::remove(host.run_values.output_folder);
    row_conversion(host, 0);
    // Row 1 gets a folder it cannot write to (mode 0555), unless the test runs as root. Root is
    // not stopped by permission bits, so the folder is left missing instead.
    if (::geteuid() != 0) {
        create_folder_at(host.run_values.output_folder);
        ::chmod(host.run_values.output_folder.c_str(), 0555);
        row_conversion(host, 1);
    } else {
        row_conversion(host, 1);  // root writes anywhere; the folder is still missing
    }
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Błąd", "Błąd"}));
}

TEST_F(RowConversionTest, NameCollisionsOfDifferentSourcesGetNumberedNames) {
    const std::string jpeg = make_jpeg("photo.jpg", 40, 30);
    const std::string bmp = make_bmp("photo.bmp", 30, 40);
    // A JPEG and a bitmap both named photo map to photo_800.jpg. The second source to be converted
    // gets the name with " (2)".
    take_in_and_convert({jpeg, bmp});
    take_in_and_convert({jpeg});  // the same source again replaces its own copy
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Gotowe", "Gotowe", "Gotowe"}));
    // The _800 suffix is used even though the 40x30 source is kept at its own size.
    EXPECT_EQ(probe_jpeg(output("photo_800.jpg")), (ImageSize{40, 30}));
    EXPECT_EQ(probe_jpeg(output("photo_800 (2).jpg")), (ImageSize{30, 40}));
    // Converting the JPEG again reuses its own name, so no " (3)" file appears.
    EXPECT_FALSE(std::filesystem::exists(output("photo_800 (3).jpg")));
}

TEST_F(RowConversionTest, AFileTheRunDidNotWriteIsReplaced) {
    path_intake(host, make_jpeg("a.jpg", 40, 30));
    // A file with the target name that this run did not write is replaced, not given a numbered
    // name.
    write_bytes(output("a_800.jpg"), {'o', 'l', 'd'});
    row_conversion(host, 0);
    EXPECT_EQ(probe_jpeg(output("a_800.jpg")), (ImageSize{40, 30}));
}

TEST_F(RowConversionTest, OutputCarriesTheSourceTimeRoundedDownToEvenSeconds) {
    std::tm local{};
    local.tm_year = 2021 - 1900;
    local.tm_mon = 5;
    local.tm_mday = 14;
    local.tm_hour = 10;
    local.tm_min = 31;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    // mktime reads the fields as local time. With tm_isdst set to -1 it decides daylight saving
    // itself.
    const std::time_t at = std::mktime(&local);
    const std::string source = make_jpeg("timed.jpg", 20, 20);
    // 10:31:07.6 is an odd second, so the output time rounds down to 10:31:06, which is at - 1.
    set_mtime(source, at, 600000000);
    const std::string old = make_jpeg("old.jpg", 20, 20);
    // 86400*365*5 seconds after the epoch falls in 1975.
    set_mtime(old, 86400 * 365 * 5, 0);  // 1975
    const std::time_t before = std::time(nullptr);

    take_in_and_convert({source, old});

    EXPECT_EQ(mtime_of(output("timed_800.jpg")), at - 1);
    // A source time before 1980 is not copied, so the output gets a time near now. The margin of 2
    // seconds allows for rounding down to an even second.
    EXPECT_GE(mtime_of(output("old_800.jpg")), before - 2) << "a time before 1980 is not carried over";
    EXPECT_EQ(row(1).cell(Cell::Status), "Gotowe");
}

TEST_F(RowConversionTest, DegenerateTargetsGiveOnePixelNotAnEmptyFile) {
    host.batch_options.size = SizeOption::Small;
    // SizeOption::Small gives a 640 target. 2000x2 scaled to 640 wide gives a height of 0.64,
    // which must become 1, not 0. The 50x1 line is kept at its own size.
    take_in_and_convert({make_jpeg("strip.jpg", 2000, 2), make_jpeg("line.jpg", 50, 1)});
    EXPECT_EQ(row(0).cell(Cell::TargetHeight), "1");
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Gotowe", "Gotowe"}));
    EXPECT_EQ(probe_jpeg(output("strip_640.jpg")), (ImageSize{640, 1}));
    EXPECT_EQ(probe_jpeg(output("line_640.jpg")), (ImageSize{50, 1}));
}

TEST_F(RowConversionTest, ATargetCellThatIsNoNumberFailsAfterDecoding) {
    path_intake(host, make_jpeg("a.jpg", 30, 20));
    // A target width cell that is not a number makes conversion fail.
    host.rows[0].cell(Cell::TargetWidth) = "x";
    row_conversion(host, 0);
    EXPECT_EQ(row(0).cell(Cell::Status), "Błąd");
    // The image was already decoded and shown when the bad target cell is read, so the preview
    // keeps the 30 pixel decode.
    EXPECT_EQ(host.preview.width, 30) << "the preview holds the decoded image";
    EXPECT_TRUE(std::filesystem::is_empty(host.run_values.output_folder));
}

// Samples whose outcome the library decides: damage it steps over ends Done,
// a fatal error ends Error, a header it cannot read is ignored; none may crash.
TEST_F(RowConversionTest, SharedSamplesEndAsTheLibraryDecides) {
    const std::string data = testing::testdata_folder();
    // The shared samples are optional, so the test is skipped when their folder cannot be found.
    if (data.empty()) GTEST_SKIP() << "../shared/testdata is not there";
    struct Case {
        const char* file;
        // Status expected right after path_intake.
        const char* after_intake;
        // Status expected after row_conversion. A row already at Ignoruj stays at Ignoruj.
        const char* after_conversion;
    };
    const Case cases[] = {
        {"jpeg-odd/grayscale/hopper_gray.jpg", "Czeka", "Gotowe"},
        {"jpeg-odd/cmyk/ycck.jpg", "Czeka", "Gotowe"},
        {"jpeg-odd/progressive/progressive3.jpg", "Czeka", "Gotowe"},
        {"jpeg-odd/corrupt/truncated_jpeg.jpg", "Czeka", "Gotowe"},
        {"jpeg-odd/corrupt/truncated.jpg", "Czeka", "Gotowe"},
        {"jpeg-odd/corrupt/max_size.jpg", "Ignoruj", "Ignoruj"},
        {"jpeg-odd/corrupt/missing-sof.jpg", "Ignoruj", "Ignoruj"},
        {"libjpeg/testorig.jpg", "Czeka", "Gotowe"},
        {"libjpeg/vgl_6434_0018a.bmp", "Czeka", "Gotowe"},
        {"bmpsuite/g/pal8.bmp", "Czeka", "Gotowe"},
        {"bmpsuite/b/shortfile.bmp", "Ignoruj", "Ignoruj"},
    };
    for (const Case& c : cases) {
        // Each sample is copied into the sources folder under its own file name. The copy
        // overwrites an earlier sample that has the same name.
        const std::string copy = sources.file(std::filesystem::path(c.file).filename().string());
        std::filesystem::copy_file(data + "/" + c.file, copy, std::filesystem::copy_options::overwrite_existing);
        // The row count before intake is the index of the row this sample adds.
        const int index = host.row_count();
        path_intake(host, copy);
        EXPECT_EQ(row(index).cell(Cell::Status), c.after_intake) << c.file;
        row_conversion(host, index);
        EXPECT_EQ(row(index).cell(Cell::Status), c.after_conversion) << c.file;
    }
}

// A header may claim the largest size the format allows; such a row is listed
// but refused before any pixel buffer exists.
TEST_F(RowConversionTest, AHugeClaimedSizeEndsAsAnErrorRow) {
    std::vector<std::uint8_t> bytes = read_bytes(make_jpeg("huge.jpg", 16, 16));
    // Finds the first SOF0 segment. The bound keeps the writes up to i+8 inside the buffer. Height
    // sits at i+5..i+6 and width at i+7..i+8, after the length bytes and the precision byte.
    for (std::size_t i = 2; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = 0xFF;  // height 65500
            bytes[i + 6] = 0xDC;
            bytes[i + 7] = 0xFF;  // width 65500
            bytes[i + 8] = 0xDC;
            break;
        }
    }
    write_bytes(sources.file("huge.jpg"), bytes);
    path_intake(host, sources.file("huge.jpg"));
    // Intake lists the row with the claimed 65500 width, still waiting. Only conversion refuses
    // it.
    ASSERT_EQ(row(0).cell(Cell::Width), "65500");
    ASSERT_EQ(row(0).cell(Cell::Status), "Czeka");
    row_conversion(host, 0);
    EXPECT_EQ(row(0).cell(Cell::Status), "Błąd");
}

TEST_F(RowConversionTest, GrayscaleSourceStaysGrayInABaselineFile) {
    const std::string data = testing::testdata_folder();
    if (data.empty()) GTEST_SKIP() << "../shared/testdata is not there";
    const std::string copy = sources.file("gray.jpg");
    // Copies a grayscale sample from the shared test data, then converts it through a normal drop.
    std::filesystem::copy_file(data + "/jpeg-odd/grayscale/hopper_gray.jpg", copy);
    take_in_and_convert({copy});
    ASSERT_EQ(row(0).cell(Cell::Status), "Gotowe");
    // The output must also be a baseline JPEG.
    const std::vector<std::uint8_t> bytes = read_bytes(output("gray_800.jpg"));
    ASSERT_TRUE(is_baseline_jpeg(bytes));
    const Bitmap decoded = decode_jpeg_to_bitmap(output("gray_800.jpg"), {});
    int coloured = 0;
    for (std::size_t i = 0; i + 2 < decoded.pixels.size(); i += 3) {
        // A pixel counts as coloured when its red and green channels differ by more than 3 levels.
        coloured += std::abs(decoded.pixels[i] - decoded.pixels[i + 1]) > 3;
    }
    EXPECT_EQ(coloured, 0) << "a gray source stays gray";
}

}  // namespace
}  // namespace vardelo
