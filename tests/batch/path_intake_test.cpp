/*
 * Checks path_intake, which turns one dropped path into rows on the fixture host. An image becomes
 * a "Czeka" row with its pixel sizes, target sizes, path and file size. A folder becomes a
 * "Katalog" row followed by one row for each file directly inside it, and anything else becomes an
 * "Ignoruj" row. The first intake also picks and creates the output folder, beside the source or
 * on the desktop, and later intakes reuse it. Odd entries and names must be listed unchanged and
 * without hanging.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/path_intake.h"
#include "batch/size_text.h"
#include "batch_fixture.h"
#include "platform/folder_search.h"

namespace vardelo {
namespace {

using testing::BatchTest;
using testing::write_bytes;

class PathIntakeTest : public BatchTest {};

// The cells in order are width, height, target width, target height, status, path, original size
// and result size. At Large, a 400x300 image keeps its size as target and the requested side
// becomes 1024.
TEST_F(PathIntakeTest, ImageFileBecomesAWaitingRowWithItsSizes) {
    host.batch_options.size = SizeOption::Large;
    const std::string path = make_jpeg("a.jpg", 400, 300);
    path_intake(host, path);
    ASSERT_EQ(host.rows.size(), 1u);
    const FileRow& r = row(0);
    EXPECT_EQ(r.caption, "a.jpg");
    EXPECT_EQ(r.cells, (std::array<std::string, 8>{"400", "300", "400", "300", "Czeka", path,
                                                   r.cell(Cell::OriginalSize), "?"}));
    EXPECT_EQ(r.cell(Cell::OriginalSize), size_text(static_cast<std::int64_t>(std::filesystem::file_size(path))));
    EXPECT_EQ(host.run_values.requested_side, 1024);
}

// Names 000 and 001 are taken, so 002 is created, and the caption shows it relative to the source.
TEST_F(PathIntakeTest, FirstIntakeChoosesTheFirstFreeFolderBesideTheSource) {
    host.batch_options.place_beside_source = true;
    create_folder_at(sources.file("zdjecia_000"));
    create_folder_at(sources.file("zdjecia_001"));
    path_intake(host, make_jpeg("a.jpg", 10, 10));
    EXPECT_EQ(host.run_values.output_folder, sources.file("zdjecia_002"));
    EXPECT_TRUE(std::filesystem::is_directory(sources.file("zdjecia_002")));
    EXPECT_EQ(host.beside_source_caption, "./zdjecia_002");
}

TEST_F(PathIntakeTest, APlainFileOfTheFolderNameTakesItsNumber) {
    host.batch_options.place_beside_source = true;
    write_bytes(sources.file("zdjecia_000"), {1, 2, 3});
    path_intake(host, make_jpeg("a.jpg", 10, 10));
    EXPECT_EQ(host.run_values.output_folder, sources.file("zdjecia_001"));
    EXPECT_TRUE(std::filesystem::is_directory(sources.file("zdjecia_001")));
}

// The language 1 words give the images_ prefix, and the folder is made on the desktop. The
// beside-source caption is left empty.
TEST_F(PathIntakeTest, DesktopPlaceUsesTheDesktopFolderAndLeavesTheOtherCaption) {
    host.current_words = current_words_of_language(1);
    path_intake(host, make_jpeg("a.jpg", 10, 10));
    EXPECT_EQ(host.run_values.output_folder, home.desktop() + "/images_000");
    EXPECT_TRUE(std::filesystem::is_directory(home.desktop() + "/images_000"));
    EXPECT_EQ(host.beside_source_caption, "");
}

// The folder chosen first is removed, and then a source from another folder is taken in. The run
// keeps the first folder's path, creates it again, and makes no folder beside the new source.
TEST_F(PathIntakeTest, LaterIntakesKeepTheRunsFolderAndRecreateItWhenRemoved) {
    host.batch_options.place_beside_source = true;
    path_intake(host, make_jpeg("a.jpg", 10, 10));
    const std::string chosen = host.run_values.output_folder;
    testing::TempFolder elsewhere;
    testing::write_jpeg(elsewhere.file("b.jpg"), testing::make_rgb_image(4, 4, [](int, int) { return Rgb{}; }));
    std::filesystem::remove(chosen);
    path_intake(host, elsewhere.file("b.jpg"));
    EXPECT_EQ(host.run_values.output_folder, chosen);
    EXPECT_TRUE(std::filesystem::is_directory(chosen));
    EXPECT_FALSE(std::filesystem::exists(elsewhere.file("zdjecia_000")));
}

TEST_F(PathIntakeTest, FolderIsExpandedOneLevelInDirectoryOrder) {
    const std::string folder = sources.file("trip");
    create_folder_at(folder);
    testing::write_jpeg(folder + "/a.jpg", testing::make_rgb_image(8, 6, [](int, int) { return Rgb{}; }));
    write_bytes(folder + "/notes.txt", {'h', 'i'});
    testing::write_jpeg(folder + "/.b.JPG", testing::make_rgb_image(6, 8, [](int, int) { return Rgb{}; }));
    create_folder_at(folder + "/sub");
    testing::write_jpeg(folder + "/sub/c.jpg", testing::make_rgb_image(4, 4, [](int, int) { return Rgb{}; }));

    path_intake(host, folder);

    const std::vector<std::string> order = search_folder(folder, kFilesOnlyMask);
    ASSERT_EQ(order.size(), 3u) << "the sub-folder, . and .. are passed over";
    ASSERT_EQ(host.rows.size(), 4u);
    EXPECT_EQ(row(0).caption, "trip");
    EXPECT_EQ(row(0).cells, (std::array<std::string, 8>{"", "", "", "", "Katalog", folder, "", ""}));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const FileRow& r = row(static_cast<int>(i + 1));
        EXPECT_EQ(r.caption, order[i]);
        EXPECT_EQ(r.cell(Cell::Path), folder + "/" + order[i]);
        EXPECT_EQ(r.cell(Cell::Status), order[i] == "notes.txt" ? "Ignoruj" : "Czeka") << order[i];
    }
}

// The extension must be .jpg, .jpeg or .bmp in any letter case, and the header must match it. A
// JPEG named .bmp or a bitmap named .jpg is ignored, as are .jpe, .tif, a missing extension and a
// missing file. Ignored rows keep empty size cells.
TEST_F(PathIntakeTest, OnlyJpegAndBmpExtensionsWithReadableHeadersAreImages) {
    const std::string jpeg = make_jpeg("photo.Jpeg", 12, 9);
    const std::string bmp = make_bmp("scan.bmp", 5, 7);
    std::filesystem::copy_file(jpeg, sources.file("photo.jpe"));
    std::filesystem::copy_file(jpeg, sources.file("photo.tif"));
    std::filesystem::copy_file(jpeg, sources.file("jpeg-inside.bmp"));
    std::filesystem::copy_file(bmp, sources.file("bmp-inside.jpg"));
    std::filesystem::copy_file(jpeg, sources.file("noextension"));
    const std::pair<std::string, std::string> cases[] = {
        {"photo.Jpeg", "Czeka"},          {"scan.bmp", "Czeka"},     {"photo.jpe", "Ignoruj"},
        {"photo.tif", "Ignoruj"},         {"jpeg-inside.bmp", "Ignoruj"}, {"bmp-inside.jpg", "Ignoruj"},
        {"noextension", "Ignoruj"},       {"missing.jpg", "Ignoruj"},
    };
    for (const auto& [name, want] : cases) {
        path_intake(host, sources.file(name));
        const FileRow& r = host.rows.back();
        EXPECT_EQ(r.cell(Cell::Status), want) << name;
        if (want == "Ignoruj") {
            EXPECT_EQ(r.cell(Cell::Width), "") << name;
            EXPECT_EQ(r.cell(Cell::OriginalSize), "") << name;
            EXPECT_EQ(r.cell(Cell::ResultSize), "") << name;
        }
    }
    // Row 1 is scan.bmp, whose 5x7 size is read from its bitmap header.
    EXPECT_EQ(row(1).cell(Cell::Width), "5");
    EXPECT_EQ(row(1).cell(Cell::Height), "7");
}

// A zero-byte .jpg or .bmp still becomes a "Czeka" row with all four sizes 0 and size text "0 B".
// Its pass then fails, as empty.jpg does in the parallel batch test.
TEST_F(PathIntakeTest, ZeroByteImagesAreWaitingRowsOfNoPixels) {
    for (const char* name : {"x.jpg", "x.bmp"}) {
        write_bytes(sources.file(name), {});
        path_intake(host, sources.file(name));
        EXPECT_EQ(host.rows.back().cells,
                  (std::array<std::string, 8>{"0", "0", "0", "0", "Czeka", sources.file(name), "0 B", "?"}))
            << name;
    }
}

// At Original size each row's targets equal its own pixels, and requested_side follows the last
// row taken in: 100, from small.jpg.
TEST_F(PathIntakeTest, OriginalSizeKeepsEachImageAndTheLastRowSetsTheSide) {
    host.batch_options.size = SizeOption::Original;
    path_intake(host, make_jpeg("big.jpg", 300, 200));
    path_intake(host, make_jpeg("small.jpg", 100, 80));
    EXPECT_EQ(row(0).cell(Cell::TargetWidth), "300");
    EXPECT_EQ(row(0).cell(Cell::TargetHeight), "200");
    EXPECT_EQ(row(1).cell(Cell::TargetWidth), "100");
    EXPECT_EQ(row(1).cell(Cell::TargetHeight), "80");
    EXPECT_EQ(host.run_values.requested_side, 100);
}

// The four entries are a FIFO, a folder named like a JPEG, a symbolic link that points at itself,
// and a file with no permissions. Each must be classed without blocking on the FIFO or following
// the link forever. The folder gives a "Katalog" row, and the locked file is ignored unless
// running as root.
TEST_F(PathIntakeTest, StrangeEntriesAreListedWithoutOpeningOrHanging) {
    const std::string fifo = sources.file("pipe.jpg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder_named_jpeg = sources.file("folder.jpg");
    create_folder_at(folder_named_jpeg);
    const std::string loop = sources.file("loop.jpg");
    ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
    const std::string unreadable = make_jpeg("locked.jpg", 10, 10);
    ::chmod(unreadable.c_str(), 0);
    const bool root = ::geteuid() == 0;  // root reads it anyway

    path_intake(host, fifo);
    path_intake(host, folder_named_jpeg);
    path_intake(host, loop);
    path_intake(host, unreadable);

    EXPECT_EQ(statuses(), (std::vector<std::string>{"Ignoruj", "Katalog", "Ignoruj", root ? "Czeka" : "Ignoruj"}));
}

// A folder without permissions still gives its own row, but no row for the image inside it.
TEST_F(PathIntakeTest, AFolderThatCannotBeReadGivesItsFolderRowOnly) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    const std::string folder = sources.file("closed");
    create_folder_at(folder);
    make_jpeg("closed/a.jpg", 4, 4);
    ::chmod(folder.c_str(), 0);
    path_intake(host, folder);
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Katalog"}));
}

// Names with a space and quotes, a newline, or bytes that are not valid UTF-8 must reach the
// caption and path unchanged.
TEST_F(PathIntakeTest, NamesWithSpacesQuotesNewlinesAndNonUtf8BytesSurvive) {
    for (const std::string& name : {std::string("my photo \"1\".jpg"), std::string("line\nbreak.jpg"),
                                   std::string("zdj\xea\xe6 \xff.jpg")}) {
        const std::string path = make_jpeg(name, 20, 10);
        path_intake(host, path);
        EXPECT_EQ(host.rows.back().caption, name);
        EXPECT_EQ(host.rows.back().cell(Cell::Path), path);
        EXPECT_EQ(host.rows.back().cell(Cell::Status), "Czeka") << name;
    }
}

}  // namespace
}  // namespace vardelo
