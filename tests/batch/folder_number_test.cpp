/*
 * Checks the folder-number helpers. folder_number_text pads to at least three digits without
 * cutting longer numbers. first_free_folder_number returns a number whose prefixed name is not yet
 * taken in a base folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "batch/folder_number.h"
#include "support/temp_folder.h"

namespace vardelo {
namespace {

TEST(FolderNumber, HasAtLeastThreeDigits) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "000"}, {7, "007"}, {42, "042"}, {999, "999"}, {1000, "1000"}, {123456, "123456"}};
    for (const auto& [number, want] : cases) EXPECT_EQ(folder_number_text(number), want);
}

// Any entry with the name takes its number, file or folder. With 000 to 002 taken the result is 3,
// other prefixes are counted apart, and a missing base folder gives 0.
TEST(FolderNumber, FirstFreeSkipsEveryTakenName) {
    testing::TempFolder base;
    EXPECT_EQ(first_free_folder_number(base.path(), "zdjecia_"), 0);
    std::filesystem::create_directory(base.file("zdjecia_000"));
    std::filesystem::create_directory(base.file("zdjecia_001"));
    testing::write_bytes(base.file("zdjecia_002"), {1});  // a plain file takes the number too
    std::filesystem::create_directory(base.file("images_000"));
    EXPECT_EQ(first_free_folder_number(base.path(), "zdjecia_"), 3);
    EXPECT_EQ(first_free_folder_number(base.path(), "images_"), 1);
    EXPECT_EQ(first_free_folder_number(base.file("missing"), "images_"), 0);
}

}  // namespace
}  // namespace vardelo
