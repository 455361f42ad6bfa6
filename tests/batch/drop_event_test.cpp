/*
 * Drives drop_event through the BatchTest fixture's host and checks what a drop shows and leaves
 * behind: the counter texts and progress positions the host records, the output folder being
 * created and opened, the window layout, and the status each row ends with. A drop first takes in
 * each path while the counter shows a plain count, then passes its own rows while the counter
 * shows "done/total". Several tests hook on_process_messages to act at each message processing, as
 * a user would. This checks where a second drop, a language switch or an option change takes
 * effect.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "batch/drop_event.h"
#include "batch_fixture.h"

namespace vardelo {
namespace {

using testing::BatchTest;
using testing::write_bytes;

class DropEventTest : public BatchTest {};

// With one image the counter goes 0, then 1 after its intake, then 1/1 for its pass. The progress
// maximum is the drop's row count less one, here 0, and position 0 is the only one set.
TEST_F(DropEventTest, FirstDropOfOneImageExpandsCountsAndOpensTheFolder) {
    drop_event(host, {make_jpeg("a.jpg", 40, 30)});
    EXPECT_EQ(host.width, host.expanded_width);
    EXPECT_EQ(host.counter_history, (std::vector<std::string>{"0", "1", "1/1"}));
    EXPECT_FALSE(host.counter_highlighted);
    EXPECT_EQ(host.progress_max, 0);
    EXPECT_EQ(host.position_history, (std::vector<int>{0}));
    EXPECT_EQ(host.opened_folders, (std::vector<std::string>{host.run_values.output_folder}));
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(host.run_values.next_row_index, 1);
    EXPECT_EQ(row(0).cell(Cell::Status), "Gotowe");
}

// The folder counts as one path, so the intake counter stops at 1. It still yields four rows: the
// folder's own row plus a.jpg, b.jpg and c.txt, with the sub-folder passed over. The pass
// therefore shows 1/4 to 4/4 with positions 0 to 3, and the progress maximum is 3.
TEST_F(DropEventTest, AFolderCountsOnceAndEveryRowIsPassed) {
    const std::string folder = sources.file("set");
    create_folder_at(folder);
    make_jpeg("set/a.jpg", 20, 10);
    make_jpeg("set/b.jpg", 10, 20);
    write_bytes(folder + "/c.txt", {'x'});
    create_folder_at(folder + "/sub");
    drop_event(host, {folder});
    EXPECT_EQ(host.counter_history, (std::vector<std::string>{"0", "1", "1/4", "2/4", "3/4", "4/4"}));
    EXPECT_EQ(host.progress_max, 3);
    EXPECT_EQ(host.position_history, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(host.run_values.next_row_index, 4);
}

// The first drop's third path is the source folder itself, so its row count is read back rather
// than assumed.
TEST_F(DropEventTest, ASecondDropPassesOnlyItsOwnRows) {
    drop_event(host, {make_jpeg("a.jpg", 20, 10), make_jpeg("b.jpg", 20, 10), sources.path()});
    const int first_rows = host.row_count();
    host.rows[0].cell(Cell::Status) = "Czeka";  // would be converted again if passed
    host.counter_history.clear();
    host.position_history.clear();
    drop_event(host, {make_jpeg("c.jpg", 20, 10), make_jpeg("d.jpg", 20, 10)});
    // Only the two new paths are counted and passed, giving 2/2 rather than a total over every
    // row, and a progress maximum of 1.
    EXPECT_EQ(host.counter_history, (std::vector<std::string>{"0", "1", "2", "1/2", "2/2"}));
    EXPECT_EQ(host.progress_max, 1);
    EXPECT_EQ(host.position_history, (std::vector<int>{0, 1}));
    EXPECT_EQ(row(0).cell(Cell::Status), "Czeka");
    // next_row_index moves past the first drop's rows plus the two new ones.
    EXPECT_EQ(host.run_values.next_row_index, first_rows + 2);
}

// A text file gives only an ignored row, yet the folder beside the source is still created, left
// empty and opened once.
TEST_F(DropEventTest, NonImagesStillCreateAndOpenTheFolder) {
    host.batch_options.place_beside_source = true;
    write_bytes(sources.file("a.txt"), {'x'});
    drop_event(host, {sources.file("a.txt")});
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Ignoruj"}));
    EXPECT_TRUE(std::filesystem::is_directory(sources.file("zdjecia_000")));
    EXPECT_TRUE(std::filesystem::is_empty(sources.file("zdjecia_000")));
    EXPECT_EQ(host.opened_folders.size(), 1u);
}

TEST_F(DropEventTest, NothingIsOpenedWhenTheOptionIsOff) {
    host.batch_options.open_folder_after = false;
    drop_event(host, {make_jpeg("a.jpg", 20, 10)});
    EXPECT_TRUE(host.opened_folders.empty());
}

// A width of 400 set beforehand is kept, and no expanded layout is shown.
TEST_F(DropEventTest, AWidenedWindowKeepsItsLayout) {
    host.width = 400;
    drop_event(host, {make_jpeg("a.jpg", 20, 10)});
    EXPECT_EQ(host.width, 400);
    EXPECT_EQ(host.expanded_layouts, 0);
}

// The nested drop_event call comes while the outer drop is at its first message processing. The
// checks show it is queued rather than lost. Its rows follow a.jpg and b.jpg, no row is left at
// "Czeka", the queue and drop_running end cleared, and the folder is opened once per drop. Because
// the late drop includes the source folder, at least four rows result.
TEST_F(DropEventTest, ADropArrivingDuringABatchIsTakenInAfterItAndPassedOnce) {
    const std::string late = make_jpeg("late.jpg", 20, 10);
    int deliveries = 0;
    host.on_process_messages = [&] {
        // The first message processing of the running drop delivers a second drop.
        if (deliveries++ == 0) drop_event(host, {late, sources.path()});
    };
    drop_event(host, {make_jpeg("a.jpg", 20, 10), make_jpeg("b.jpg", 20, 10)});
    EXPECT_EQ(host.run_values.next_row_index, host.row_count());
    EXPECT_TRUE(host.run_values.pending_drops.empty());
    EXPECT_FALSE(host.run_values.drop_running);
    ASSERT_GE(host.row_count(), 4);
    EXPECT_EQ(row(0).caption, "a.jpg");
    EXPECT_EQ(row(1).caption, "b.jpg");
    EXPECT_EQ(row(2).caption, "late.jpg");
    for (const FileRow& r : host.rows) {
        EXPECT_NE(r.cell(Cell::Status), "Czeka") << r.caption << " was never passed";
    }
    EXPECT_EQ(host.opened_folders.size(), 2u);
    EXPECT_FALSE(host.busy);
}

// Rows are counted only while the counter shows a slash, that is during the pass. After the first
// converted row the words switch to language 1, and b and c stay at "Czeka". The following drop
// passes only its own new row, and its status is written in the new language's word.
TEST_F(DropEventTest, ALanguageSwitchDuringTheBatchLeavesTheRestWaiting) {
    int rows_converted = 0;
    host.on_process_messages = [&] {
        if (host.counter_history.back().find('/') == std::string::npos) return;  // still taking in
        if (++rows_converted == 1) host.current_words = current_words_of_language(1);
    };
    drop_event(host, {make_jpeg("a.jpg", 20, 10), make_jpeg("b.jpg", 20, 10), make_jpeg("c.jpg", 20, 10)});
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Gotowe", "Czeka", "Czeka"}));
    drop_event(host, {make_jpeg("d.jpg", 20, 10)});
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Gotowe", "Czeka", "Czeka", "Done"}));
}

// The hook sets Small at every message processing. a.jpg, taken in before the first processing,
// keeps target width 800, and b.jpg gets 640.
TEST_F(DropEventTest, OptionChangesBetweenPathsApplyToTheRowsMadeAfter) {
    host.on_process_messages = [&] { host.batch_options.size = SizeOption::Small; };
    drop_event(host, {make_jpeg("a.jpg", 2000, 1000), make_jpeg("b.jpg", 2000, 1000)});
    EXPECT_EQ(row(0).cell(Cell::TargetWidth), "800");
    EXPECT_EQ(row(1).cell(Cell::TargetWidth), "640");
    // Every row of a drop is named with the side of the last image row made.
    EXPECT_TRUE(std::filesystem::exists(host.run_values.output_folder + "/a_640.jpg"));
}

// There is one message processing per path taken in and one per row passed. During intake the
// cursor is busy and the counter highlighted. During the pass the cursor stays busy and the
// counter is plain. After the drop, busy is cleared.
TEST_F(DropEventTest, HourglassAndBlueCounterLastWhileTheirPassRuns) {
    std::vector<std::string> seen;  // cursor and counter colour at each message processing
    host.on_process_messages = [&] {
        const bool converting = host.counter_text.find('/') != std::string::npos;
        seen.push_back(std::string(host.busy ? "busy" : "idle") + (converting ? " converting " : " taking in ") +
                       (host.counter_highlighted ? "blue" : "plain"));
    };
    drop_event(host, {make_jpeg("a.jpg", 20, 10), make_jpeg("b.jpg", 20, 10)});
    EXPECT_EQ(seen, (std::vector<std::string>{"busy taking in blue", "busy taking in blue", "busy converting plain",
                                              "busy converting plain"}));
    EXPECT_FALSE(host.busy);
}

// Both sources are the same picture. Quality starts with only the third option checked and
// switches to only the first once the counter shows 1/2. first.jpg is therefore encoded at the
// higher quality and second.jpg at the lower, which makes second's file smaller.
TEST_F(DropEventTest, AQualityChangeBetweenRowsAppliesFromTheNextRow) {
    const std::string first = make_jpeg("first.jpg", 300, 200);
    const std::string second = sources.file("second.jpg");
    std::filesystem::copy_file(first, second);
    host.batch_options.quality_checked = {false, false, true};
    host.on_process_messages = [&] {
        if (host.counter_text == "1/2") host.batch_options.quality_checked = {true, false, false};
    };
    drop_event(host, {first, second});
    const std::string folder = host.run_values.output_folder;
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Gotowe", "Gotowe"}));
    EXPECT_GT(std::filesystem::file_size(folder + "/first_800.jpg"),
              std::filesystem::file_size(folder + "/second_800.jpg"))
        << "the same picture at quality 90, then at 50";
}

}  // namespace
}  // namespace vardelo
