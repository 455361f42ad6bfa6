// A batch that works on several rows at once must look exactly like one that
// works on one row at a time: the same rows, the same files under the same
// names with the same times, and the same visible effects in the same order,
// also when the user acts between two rows.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "batch/drop_event.h"
#include "batch_fixture.h"

namespace vardelo {
namespace {

namespace fs = std::filesystem;
using testing::BatchTest;
using testing::read_bytes;
using testing::write_bytes;

// Sums up a bitmap as its width, height and a hash built by an xor then a multiply for each pixel
// byte in order. This lets set_preview calls be compared between runs without storing the pixels.
std::string pixel_digest(const Bitmap& image) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const std::uint8_t byte : image.pixels) hash = (hash ^ byte) * 1099511628211ull;
    return std::to_string(image.width) + "x" + std::to_string(image.height) + "#" + std::to_string(hash);
}

// A plain host that writes down, in order, every call through which the
// engine shows or changes something.
class RecordingHost : public PlainHost {
public:
    // Each entry is a call's name and arguments as text. Comparing two of these vectors checks
    // both which effects happened and in what order.
    std::vector<std::string> calls;

    void append_row(const FileRow& row) override {
        calls.push_back("append_row " + row.caption);
        PlainHost::append_row(row);
    }
    void set_cell(int index, Cell cell, const std::string& text) override {
        // The cell is written as its integer value, so "set_cell 1 4 Błąd" means row 1, cell 4,
        // the status, which is the fifth of the eight cells.
        calls.push_back("set_cell " + std::to_string(index) + " " + std::to_string(static_cast<int>(cell)) + " " +
                        text);
        PlainHost::set_cell(index, cell, text);
    }
    // scroll_to_row, repaint_preview and invalidate_window are only recorded and are not passed on
    // to PlainHost.
    void scroll_to_row(int index) override { calls.push_back("scroll_to_row " + std::to_string(index)); }
    void repaint_list() override {
        calls.push_back("repaint_list");
        PlainHost::repaint_list();
    }
    // The digest is taken before the bitmap is moved into PlainHost.
    void set_preview(Bitmap bitmap) override {
        calls.push_back("set_preview " + pixel_digest(bitmap));
        PlainHost::set_preview(std::move(bitmap));
    }
    void repaint_preview() override { calls.push_back("repaint_preview"); }
    void set_beside_source_caption(const std::string& caption) override {
        calls.push_back("set_beside_source_caption " + caption);
        PlainHost::set_beside_source_caption(caption);
    }
    void show_expanded_layout() override {
        calls.push_back("show_expanded_layout");
        PlainHost::show_expanded_layout();
    }
    void set_counter_text(const std::string& text) override {
        calls.push_back("set_counter_text " + text);
        PlainHost::set_counter_text(text);
    }
    void set_counter_highlighted(bool highlighted) override {
        calls.push_back(std::string("set_counter_highlighted ") + (highlighted ? "1" : "0"));
        PlainHost::set_counter_highlighted(highlighted);
    }
    void set_progress_range(int minimum, int maximum) override {
        calls.push_back("set_progress_range " + std::to_string(minimum) + " " + std::to_string(maximum));
        PlainHost::set_progress_range(minimum, maximum);
    }
    void set_progress_position(int position) override {
        calls.push_back("set_progress_position " + std::to_string(position));
        PlainHost::set_progress_position(position);
    }
    void set_busy_cursor(bool is_busy) override {
        calls.push_back(std::string("set_busy_cursor ") + (is_busy ? "1" : "0"));
        PlainHost::set_busy_cursor(is_busy);
    }
    // The entry is pushed before PlainHost handles the processing, so calls made while the hook
    // runs are recorded after it.
    void process_messages() override {
        calls.push_back("process_messages");
        PlainHost::process_messages();
    }
    void invalidate_window() override { calls.push_back("invalidate_window"); }
    void open_folder(const std::string& path) override {
        calls.push_back("open_folder " + path);
        PlainHost::open_folder(path);
    }
};

// The bytes of one output file and its modification time split into seconds and nanoseconds. The
// defaulted == compares all three, so other content or another time makes two runs differ.
struct OutputFile {
    std::vector<std::uint8_t> bytes;
    std::int64_t mtime_seconds = 0;
    long mtime_nanoseconds = 0;
    friend bool operator==(const OutputFile&, const OutputFile&) = default;
};

// What one batch left behind: the host's calls and rows, and the output files.
struct BatchRecord {
    std::vector<std::string> calls;
    std::vector<FileRow> rows;
    // Keyed by file name, so files are matched by name whatever order the directory lists them in.
    std::map<std::string, OutputFile> files;
};

// Acts on the host at each of its message processings, as a user between two
// paths or two rows would.
using BetweenSteps = std::function<void(RecordingHost& host, int processing)>;

// Each run builds its own RecordingHost and copies the options from the fixture's host. Setting
// host.batch_options before run_batch therefore sets them for every later run.
class ParallelBatchTest : public BatchTest {
protected:
    // Runs one drop with the given number of workers. Every run writes into an
    // output folder of the same name (the previous one is moved aside), so the
    // paths in the recorded calls match from run to run.
    BatchRecord run_batch(int jobs, const std::vector<std::string>& paths, const BetweenSteps& between = {}) {
        RecordingHost recording;
        // Every run starts in language 0, since a between hook may switch the language during a
        // run.
        recording.current_words = current_words_of_language(0);
        recording.batch_options = host.batch_options;
        recording.jobs = jobs;
        // processing counts message processings from 0. The hook sees the value before it is
        // incremented, so the first call gets 0.
        int processing = 0;
        recording.on_process_messages = [&] {
            if (between) between(recording, processing);
            ++processing;
        };
        drop_event(recording, paths);

        BatchRecord record{recording.calls, recording.rows, {}};
        const std::string folder = recording.run_values.output_folder;
        // Each entry's bytes and stat modification time are kept down to the nanosecond, so times
        // must match exactly between runs.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            struct stat info {};
            ::stat(entry.path().c_str(), &info);
            record.files[entry.path().filename().string()] =
                OutputFile{read_bytes(entry.path().string()), info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
        }
        // The folder is renamed output_of_run_N, with N counting runs from 1, which frees its name
        // for the next run.
        fs::rename(folder, sources.file("output_of_run_" + std::to_string(++runs_)));
        return record;
    }

    // The same drop with one worker and with several gives the same record.
    void expect_same_as_one_job(const BatchRecord& one, const BatchRecord& many, int jobs) {
        // Rows, then calls, then the file count, then each file by name are compared. A different
        // call order fails even when the files match.
        EXPECT_EQ(many.rows, one.rows) << "rows differ with " << jobs << " jobs";
        EXPECT_EQ(many.calls, one.calls) << "host calls differ with " << jobs << " jobs";
        ASSERT_EQ(many.files.size(), one.files.size()) << "file count differs with " << jobs << " jobs";
        for (const auto& [name, file] : one.files) {
            const auto found = many.files.find(name);
            ASSERT_NE(found, many.files.end()) << name << " missing with " << jobs << " jobs";
            EXPECT_TRUE(found->second == file) << name << " differs in bytes or time with " << jobs << " jobs";
        }
    }

    std::vector<std::string> statuses_of(const BatchRecord& record) const {
        std::vector<std::string> all;
        for (const FileRow& r : record.rows) all.push_back(r.cell(Cell::Status));
        return all;
    }

    int runs_ = 0;
};

// Sets the access time to whole seconds and the modification time to the same second plus
// 700000000 ns.
void set_mtime(const std::string& path, std::time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 700000000}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The twelve paths give twelve rows. Six images are dropped by path, two of them inside set,
// followed by notes.txt. Then come the folder row with those same two images again, the zero-byte
// empty.jpg and photo.jpg a second time. This way repeated sources and their output names are
// compared too.
TEST_F(ParallelBatchTest, GeneratedSourcesGiveTheSameBatchWithAnyNumberOfJobs) {
    const std::string folder = sources.file("set");
    create_folder_at(folder);
    std::vector<std::string> paths{make_jpeg("wide.jpg", 1700, 900), make_bmp("scan.BMP", 900, 1300),
                                   make_jpeg("photo.jpg", 640, 480), make_bmp("photo.bmp", 500, 400),
                                   make_jpeg("set/inner.JPEG", 300, 1200), make_jpeg("set/tiny.jpg", 3, 2)};
    write_bytes(sources.file("notes.txt"), {'x'});
    write_bytes(sources.file("empty.jpg"), {});
    // wide.jpg gets a fixed modification time with a non-zero fraction of a second, and output
    // times are compared to the nanosecond.
    set_mtime(paths[0], 1700000007);
    paths.insert(paths.end(), {sources.file("notes.txt"), folder, sources.file("empty.jpg"), paths[2]});

    // The one-job statuses are checked first, so a wrong baseline fails here rather than as a
    // mismatch. Runs with 2, 3 and 8 jobs must then equal it.
    const BatchRecord one = run_batch(1, paths);
    EXPECT_EQ(statuses_of(one), (std::vector<std::string>{"Gotowe", "Gotowe", "Gotowe", "Gotowe", "Gotowe",
                                                           "Gotowe", "Ignoruj", "Katalog", "Gotowe", "Gotowe",
                                                           "Błąd", "Gotowe"}))
        << "the record to compare with is not the batch this test means";
    for (const int jobs : {2, 3, 8}) expect_same_as_one_job(one, run_batch(jobs, paths), jobs);
}

// Small is set on the fixture's host, so run_batch copies it into both runs.
TEST_F(ParallelBatchTest, SharedSamplesGiveTheSameBatchWithOneAndTwoJobs) {
    const std::string data = testing::testdata_folder();
    if (data.empty()) GTEST_SKIP() << "../shared/testdata is not there";
    host.batch_options.size = SizeOption::Small;
    const std::vector<std::string> paths{data + "/photos", data + "/jpeg-odd/corrupt", data + "/jpeg-odd/progressive",
                                         data + "/jpeg-odd/cmyk", data + "/bmpsuite/b", data + "/libjpeg"};
    const BatchRecord one = run_batch(1, paths);
    ASSERT_FALSE(one.files.empty());
    expect_same_as_one_job(one, run_batch(2, paths), 2);
}

// The work of the later rows has started at the former quality by the time
// the change is made.
TEST_F(ParallelBatchTest, TheQualityAtARowsCommitIsTheOneItsFileGets) {
    const std::string first = make_jpeg("a.jpg", 900, 600);
    for (const char* name : {"b.jpg", "c.jpg", "d.jpg"}) fs::copy_file(first, sources.file(name));
    const std::vector<std::string> paths{first, sources.file("b.jpg"), sources.file("c.jpg"), sources.file("d.jpg")};
    host.batch_options.quality_checked = {false, false, true};
    // The hook runs at every processing, so the quality drops as soon as the counter shows 1/4,
    // while row a is being passed. Rows b to d then get the first option's quality.
    const BetweenSteps lower_after_first_row = [](RecordingHost& recording, int) {
        if (recording.counter_text == "1/4") recording.batch_options.quality_checked = {true, false, false};
    };

    const BatchRecord one = run_batch(1, paths, lower_after_first_row);
    const BatchRecord two = run_batch(2, paths, lower_after_first_row);
    expect_same_as_one_job(one, two, 2);
    ASSERT_EQ(two.files.size(), 4u);
    // All four sources are the same picture, so b differs from a only by quality and must equal d.
    EXPECT_NE(two.files.at("b_800.jpg").bytes, two.files.at("a_800.jpg").bytes);
    EXPECT_EQ(two.files.at("b_800.jpg").bytes, two.files.at("d_800.jpg").bytes);

    // A single-row run at the low quality gives the bytes that b_800.jpg must equal.
    host.batch_options.quality_checked = {true, false, false};
    const BatchRecord at_low_quality = run_batch(2, {first});
    EXPECT_EQ(two.files.at("b_800.jpg").bytes, at_low_quality.files.at("a_800.jpg").bytes)
        << "work done ahead at quality 90 was not encoded anew at 50";
}

TEST_F(ParallelBatchTest, ALanguageSwitchBetweenCommitsDropsTheWorkAheadUnwritten) {
    std::vector<std::string> paths;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) paths.push_back(make_jpeg(name, 700, 500));
    // The switch after the first row leaves only a_800.jpg written and the other rows at "Czeka",
    // with one job or two.
    const BetweenSteps switch_after_first_row = [](RecordingHost& recording, int) {
        if (recording.counter_text == "1/4") recording.current_words = current_words_of_language(1);
    };

    const BatchRecord one = run_batch(1, paths, switch_after_first_row);
    const BatchRecord two = run_batch(2, paths, switch_after_first_row);
    expect_same_as_one_job(one, two, 2);
    EXPECT_EQ(statuses_of(two), (std::vector<std::string>{"Gotowe", "Czeka", "Czeka", "Czeka"}));
    EXPECT_EQ(two.files.size(), 1u);
}

// shows_decoded_image says whether the source still decodes after spoiling. That decides whether a
// set_preview call appears during the middle row's pass.
struct MiddleRowFault {
    const char* name;
    // Spoils the middle row once every row is taken in, before the pass.
    std::function<void(RecordingHost& host)> spoil;
    bool shows_decoded_image;
};

class MiddleRowFaultTest : public ParallelBatchTest, public ::testing::WithParamInterface<MiddleRowFault> {};

TEST_P(MiddleRowFaultTest, OnlyTheMiddleRowEndsErrorAndEveryEffectKeepsItsOrder) {
    std::vector<std::string> paths;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) paths.push_back(make_jpeg(name, 800, 600));
    const std::string original = sources.file("b.original");
    fs::copy_file(paths[1], original);
    const MiddleRowFault& fault = GetParam();
    // With one processing per path taken in, index 2 is the one after the third path. At that
    // point all three rows exist and none has been passed.
    const BetweenSteps spoil_after_intake = [&](RecordingHost& recording, int processing) {
        if (processing == 2) fault.spoil(recording);
    };

    const BatchRecord one = run_batch(1, paths, spoil_after_intake);
    // The first run spoiled b.jpg on disk, so it is restored from b.original before the second
    // run.
    fs::copy_file(original, paths[1], fs::copy_options::overwrite_existing);
    const BatchRecord two = run_batch(2, paths, spoil_after_intake);
    expect_same_as_one_job(one, two, 2);
    EXPECT_EQ(statuses_of(two), (std::vector<std::string>{"Gotowe", "Błąd", "Gotowe"}));
    EXPECT_EQ(two.files.size(), 2u);

    // Between the middle row's counter and its Error status, the preview
    // changes only when the source was decoded.
    const auto counter = std::find(two.calls.begin(), two.calls.end(), "set_counter_text 2/3");
    // The search starts at the middle row's counter, so the range checked for previews covers only
    // that row's pass.
    const auto error = std::find(counter, two.calls.end(), "set_cell 1 4 Błąd");
    ASSERT_NE(error, two.calls.end());
    const bool preview_changed = std::any_of(counter, error, [](const std::string& call) {
        return call.rfind("set_preview", 0) == 0;
    });
    EXPECT_EQ(preview_changed, fault.shows_decoded_image);
}

// The three faults are the source removed, its bytes replaced by four that are not a JPEG, and its
// target width set to text. Only the last leaves the source decodable. Each case takes its test
// name from its name field.
INSTANTIATE_TEST_SUITE_P(
    Faults, MiddleRowFaultTest,
    ::testing::Values(
        MiddleRowFault{"SourceDeleted", [](RecordingHost& h) { fs::remove(h.rows.at(1).cell(Cell::Path)); }, false},
        MiddleRowFault{"SourceNoLongerAJpeg",
                       [](RecordingHost& h) { write_bytes(h.rows.at(1).cell(Cell::Path), {'n', 'o', 'p', 'e'}); },
                       false},
        MiddleRowFault{"TargetNotANumber", [](RecordingHost& h) { h.rows.at(1).cell(Cell::TargetWidth) = "wide"; },
                       true}),
    [](const ::testing::TestParamInfo<MiddleRowFault>& info) { return std::string(info.param.name); });

// The late drop is made once, during the first row's pass while the counter shows 1/2. dropped is
// reset between runs so the second run makes it too. Its row is passed after the first two, giving
// three files.
TEST_F(ParallelBatchTest, ADropArrivingMidBatchIsQueuedAndPassedOnce) {
    const std::vector<std::string> paths{make_jpeg("a.jpg", 900, 700), make_jpeg("b.jpg", 700, 900)};
    const std::string late = make_jpeg("late.jpg", 600, 600);
    bool dropped = false;
    const BetweenSteps drop_during_first_row = [&](RecordingHost& recording, int) {
        if (recording.counter_text != "1/2" || dropped) return;
        dropped = true;
        drop_event(recording, {late});
    };

    const BatchRecord one = run_batch(1, paths, drop_during_first_row);
    dropped = false;
    const BatchRecord two = run_batch(2, paths, drop_during_first_row);
    expect_same_as_one_job(one, two, 2);
    EXPECT_EQ(statuses_of(two), (std::vector<std::string>{"Gotowe", "Gotowe", "Gotowe"}));
    EXPECT_EQ(two.files.size(), 3u);
}

}  // namespace
}  // namespace vardelo
