#include <gtest/gtest.h>

#include <filesystem>

#include "batch/drop_event.h"
#include "batch_fixture.h"

namespace vardelo {
namespace {

// Every shared sample folder, valid, odd, damaged or hostile, dropped whole:
// each file ends as an Ignore, Done or Error row. Under the sanitizers this
// also shows that no file makes the engine read past a buffer or leak.
class SampleSweepTest : public testing::BatchTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SampleSweepTest, EveryFileEndsInAFinalStatus) {
    const std::string data = testing::testdata_folder();
    if (data.empty()) GTEST_SKIP() << "../shared/testdata is not there";
    const std::string folder = data + "/" + GetParam();
    host.batch_options.open_folder_after = false;
    host.batch_options.size = SizeOption::Small;
    drop_event(host, {folder});

    ASSERT_GT(host.row_count(), 1);
    EXPECT_EQ(row(0).cell(Cell::Status), "Katalog");
    for (int i = 1; i < host.row_count(); ++i) {
        const std::string& status = row(i).cell(Cell::Status);
        EXPECT_TRUE(status == "Ignoruj" || status == "Gotowe" || status == "Błąd")
            << row(i).caption << " ended " << status;
        if (status == "Gotowe") {
            EXPECT_NE(row(i).cell(Cell::ResultSize), "?") << row(i).caption;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SharedSamples, SampleSweepTest,
                         ::testing::Values("bmpsuite/b", "bmpsuite/q", "bmpsuite/g", "bmpsuite/x", "jpeg-odd/cmyk",
                                           "jpeg-odd/corrupt", "jpeg-odd/grayscale", "jpeg-odd/icc", "jpeg-odd/misc",
                                           "jpeg-odd/orientation", "jpeg-odd/progressive", "jpeg-odd/restart",
                                           "jpeg-odd/subsampling", "libjpeg"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace vardelo
