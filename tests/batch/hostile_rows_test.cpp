#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "batch/path_intake.h"
#include "batch/row_conversion.h"
#include "batch_fixture.h"
#include "support/hostile_files.h"

namespace vardelo {
namespace {

using testing::BatchTest;

class HostileRowsTest : public BatchTest {
protected:
    const FileRow& take_in_and_convert(const std::string& path) {
        path_intake(host, path);
        row_conversion(host, host.row_count() - 1);
        return row(host.row_count() - 1);
    }
};

// Each forged image ends as a row status of its own, on a true-colour screen
// and on a palette screen: the JPEG files are listed from their headers and
// fail their conversion, the bitmap fails its intake.
TEST_F(HostileRowsTest, ForgedImagesEndAsErrorOrIgnoreRows) {
    for (const bool palette : {false, true}) {
        host.palette_screen = palette;
        for (const testing::HostileFile& file : testing::issue_hostile_files()) {
            const std::string extension = std::filesystem::path(file.name).extension().string();
            if (extension != ".jpg" && extension != ".bmp") continue;
            const std::string path = sources.file(file.name);
            testing::write_bytes(path, file.bytes);
            const FileRow& result = take_in_and_convert(path);
            const std::string want = extension == ".bmp" ? "Ignoruj" : "Błąd";
            EXPECT_EQ(result.cell(Cell::Status), want) << file.name << (palette ? " on a palette screen" : "");
            EXPECT_EQ(result.cell(Cell::ResultSize), extension == ".bmp" ? "" : "?") << file.name;
        }
    }
}

// A photograph that ends early is still converted, the library filling in
// the part that is missing.
TEST_F(HostileRowsTest, APhotoCutShortStillEndsDone) {
    const std::string samples = testing::testdata_folder();
    if (samples.empty()) GTEST_SKIP() << "third-party samples not found; see SOURCES.md";
    const auto whole = testing::read_bytes(samples + "/photos/iphone6_hdr_3264x2448.jpg");
    ASSERT_FALSE(whole.empty());
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 3));
    testing::write_bytes(sources.file("cut.jpg"), cut);
    const FileRow& result = take_in_and_convert(sources.file("cut.jpg"));
    EXPECT_EQ(result.cell(Cell::Status), "Gotowe");
    EXPECT_EQ(result.cell(Cell::Width), "3264");
    EXPECT_TRUE(std::filesystem::exists(host.run_values.output_folder + "/cut_800.jpg"));
}

}  // namespace
}  // namespace vardelo
