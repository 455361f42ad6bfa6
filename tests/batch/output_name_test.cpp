/*
 * Checks how output file names and quality are derived. output_name puts an underscore and the
 * side before the last dot, and with_jpg_extension replaces the extension with lower-case .jpg.
 * unclaimed_output_name gives a source back the name it already wrote and numbers the name for any
 * other source. jpeg_quality turns the three quality checkboxes into a number.
 */
#include <gtest/gtest.h>

#include "batch/codec_settings.h"
#include "batch/output_name.h"

namespace vardelo {
namespace {

TEST(OutputName, AddsTheSideBeforeTheLastDotKeepingLetterCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"photo.JPG", "photo_800.JPG"}, {"holiday.jpeg", "holiday_800.jpeg"}, {"a.b.jpg", "a.b_800.jpg"},
        {"noext", "noext_800"},         {"scan.BMP", "scan_800.BMP"},
    };
    for (const auto& [caption, want] : cases) EXPECT_EQ(output_name(caption, 800), want) << caption;
    EXPECT_EQ(with_jpg_extension(output_name("scan.BMP", 800)), "scan_800.jpg");
    EXPECT_EQ(with_jpg_extension("a.b_800.Bmp"), "a.b_800.jpg");
}

// written maps each output name to the source that claimed it. "(2)" is the first number handed
// out, and a source already in the map gets its own numbered name back, as /a/photo.bmp does.
TEST(UnclaimedOutputName, KeepsOwnNameAndNumbersOthers) {
    std::map<std::string, std::string> written;
    EXPECT_EQ(unclaimed_output_name("photo_800.jpg", "/a/photo.jpg", written), "photo_800.jpg");
    written["photo_800.jpg"] = "/a/photo.jpg";
    // The same source again replaces its own copy.
    EXPECT_EQ(unclaimed_output_name("photo_800.jpg", "/a/photo.jpg", written), "photo_800.jpg");
    // Another source gets the first free number.
    EXPECT_EQ(unclaimed_output_name("photo_800.jpg", "/a/photo.bmp", written), "photo_800 (2).jpg");
    written["photo_800 (2).jpg"] = "/a/photo.bmp";
    EXPECT_EQ(unclaimed_output_name("photo_800.jpg", "/b/photo.jpg", written), "photo_800 (3).jpg");
    EXPECT_EQ(unclaimed_output_name("photo_800.jpg", "/a/photo.bmp", written), "photo_800 (2).jpg");
}

// {true, true, false} gives 70 because the second option comes after the first, and {true, false,
// true} gives 90 for the same reason.
TEST(JpegQuality, LastCheckedOptionWinsAndNoneGivesNinety) {
    EXPECT_EQ(jpeg_quality({true, false, false}), 50);
    EXPECT_EQ(jpeg_quality({false, true, false}), 70);
    EXPECT_EQ(jpeg_quality({false, false, true}), 90);
    EXPECT_EQ(jpeg_quality({false, false, false}), 90);
    EXPECT_EQ(jpeg_quality({true, true, false}), 70);
    EXPECT_EQ(jpeg_quality({true, false, true}), 90);
}

}  // namespace
}  // namespace vardelo
