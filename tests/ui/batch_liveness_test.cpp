// The window stays live while a batch of large photos runs: its own timers
// keep ticking while a row's work is in progress, and a modal dialog opened
// meanwhile holds the rows' results back until it closes.

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "private_home.h"
#include "program_windows.h"
#include "UnitOProgramie.h"

namespace vardelo {
namespace {

namespace fs = std::filesystem;
using ui_testing::PrivateHome;
using ui_testing::Program;

const fs::path kPhotos = fs::path(VARDELO_TESTDATA_DIR) / "photos";

std::vector<fs::path> shared_photos() {
    std::vector<fs::path> photos;
    if (!fs::is_directory(kPhotos)) return photos;
    for (const fs::directory_entry& entry : fs::directory_iterator(kPhotos)) {
        if (entry.path().extension() == ".jpg") photos.push_back(entry.path());
    }
    std::sort(photos.begin(), photos.end());
    return photos;
}

std::vector<std::string> statuses(Program& program) {
    std::vector<std::string> all;
    for (const FileRow& row : program.rows()) all.push_back(row.cell(Cell::Status));
    return all;
}

// Ticks every few milliseconds and notes, for each text the counter label
// shows, how many ticks came while it showed it, and the longest time between
// two ticks.
class TickRecorder {
public:
    explicit TickRecorder(QLabel& counter) : counter_(counter) {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        clock_.start();
        timer_.start();
    }

    int ticks_while_counter_shows(const std::string& text) const {
        const auto found = ticks_by_counter_.find(text);
        return found == ticks_by_counter_.end() ? 0 : found->second;
    }
    qint64 longest_gap_ms() const { return longest_gap_ms_; }

private:
    void tick() {
        const qint64 now = clock_.elapsed();
        longest_gap_ms_ = std::max(longest_gap_ms_, now - last_tick_ms_);
        last_tick_ms_ = now;
        ++ticks_by_counter_[counter_.text().toStdString()];
    }

    QLabel& counter_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_tick_ms_ = 0;
    qint64 longest_gap_ms_ = 0;
    std::map<std::string, int> ticks_by_counter_;
};

// A row converted on the window's own thread lets the loop run only between
// rows, once: at most one tick per row. While the first photo's work runs
// ahead, the window must go on ticking.
TEST(BatchLiveness, TheWindowKeepsTickingWhileAPhotosWorkRuns) {
    const std::vector<fs::path> photos = shared_photos();
    if (photos.empty()) GTEST_SKIP() << "no photos in " << kPhotos;
    PrivateHome home;
    Program program;
    // The copies go to the private Desktop, never beside the shared photos.
    program.control<QAbstractButton>("RadioButtonDirPulpit").setChecked(true);
    program.show();
    const TickRecorder ticks(program.control<QLabel>("LabelCount"));

    ASSERT_TRUE(program.drop(photos));
    program.run_queued_drops();

    const std::string first_row = "1/" + std::to_string(photos.size());
    EXPECT_GE(ticks.ticks_while_counter_shows(first_row), 3)
        << "the window's timer hardly ran while the first photo was being converted";
    EXPECT_EQ(statuses(program), std::vector<std::string>(photos.size(), "Gotowe"));
    // Reported, not asserted: timings under the sanitizers on a shared
    // machine say little; bench/ui measures them.
    std::cout << "longest gap between two ticks during the drop: " << ticks.longest_gap_ms() << " ms\n";
}

TEST(BatchLiveness, AModalDialogHoldsTheCommitsUntilItCloses) {
    const std::vector<fs::path> photos = shared_photos();
    if (photos.empty()) GTEST_SKIP() << "no photos in " << kPhotos;
    PrivateHome home;
    Program program;
    // The copies go to the private Desktop, never beside the shared photos.
    program.control<QAbstractButton>("RadioButtonDirPulpit").setChecked(true);
    program.show();

    std::vector<std::string> when_opened;
    std::vector<std::string> when_closing;
    int ticks_in_dialog = 0;
    bool opened = false;
    QTimer opener;
    opener.setInterval(2);
    QObject::connect(&opener, &QTimer::timeout, [&] {
        const QString counter = program.control<QLabel>("LabelCount").text();
        if (opened || !counter.startsWith(QStringLiteral("1/"))) return;
        opened = true;
        when_opened = statuses(program);
        // Closes the dialog after a good many ticks of its own loop, enough
        // for the workers to finish rows meanwhile.
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (++ticks_in_dialog < 100) return;
            when_closing = statuses(program);
            program.about.reject();
        });
        closer.start();
        program.about.exec();
    });
    opener.start();

    ASSERT_TRUE(program.drop(photos));
    program.run_queued_drops();

    ASSERT_TRUE(opened) << "the batch never let the window run during its first row";
    EXPECT_EQ(when_closing, when_opened) << "a row was committed while the dialog was open";
    EXPECT_EQ(statuses(program), std::vector<std::string>(photos.size(), "Gotowe"));
}

}  // namespace
}  // namespace vardelo
