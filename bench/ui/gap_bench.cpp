// How live the window stays during a batch of large photos: a timer that asks
// to tick every millisecond runs beside a drop through the real main window
// (offscreen), and the longest time between two of its ticks is the longest
// the window left its messages unhandled.
//
// usage: vardelo-ui-gap-bench [PHOTO...]   (default: the shared sample photos)

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Unit1.h"
#include "batch/drop_event.h"
#include "batch/plain_host.h"
#include "lang/language_switch.h"

#ifndef VARDELO_TESTDATA_DIR
#define VARDELO_TESTDATA_DIR "../shared/testdata"
#endif

namespace {

std::vector<std::string> photos_to_drop(int argc, char** argv) {
    std::vector<std::string> paths(argv + 1, argv + argc);
    if (!paths.empty()) return paths;
    const std::filesystem::path folder = std::filesystem::path(VARDELO_TESTDATA_DIR) / "photos";
    if (!std::filesystem::is_directory(folder)) return paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

struct Gaps {
    qint64 longest_ms = 0;
    long ticks = 0;
};

// The longest single photo through the engine alone: how long the window
// would stand still if a row ran on its own thread.
qint64 longest_single_row_ms(const std::vector<std::string>& photos) {
    qint64 longest = 0;
    for (const std::string& photo : photos) {
        vardelo::PlainHost host;
        host.current_words = vardelo::current_words_of_language(0);
        host.batch_options.open_folder_after = false;
        host.jobs = 1;
        QElapsedTimer clock;
        clock.start();
        vardelo::drop_event(host, {photo});
        longest = std::max(longest, clock.elapsed());
    }
    return longest;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    std::filesystem::create_directories(home.filePath(QStringLiteral("Desktop")).toStdString());
    QApplication application(argc, argv);

    const std::vector<std::string> photos = photos_to_drop(argc, argv);
    if (photos.empty()) {
        std::fprintf(stderr, "no photos given and none in %s/photos\n", VARDELO_TESTDATA_DIR);
        return 1;
    }
    vardelo::TFormPelvora window;
    window.set_folder_opener([](const std::string&) {});
    // The copies go to the temporary Desktop, never beside the photos.
    window.findChild<QAbstractButton*>(QStringLiteral("RadioButtonDirPulpit"))->setChecked(true);
    window.show();
    QCoreApplication::processEvents();

    Gaps gaps;
    QElapsedTimer clock;
    qint64 last_tick = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        gaps.longest_ms = std::max(gaps.longest_ms, now - last_tick);
        last_tick = now;
        ++gaps.ticks;
    });
    clock.start();
    ticker.start();
    vardelo::drop_event(window.batch_host(), photos);
    const qint64 total = clock.elapsed();
    ticker.stop();

    std::printf("photos: %zu, batch %lld ms, %ld ticks, longest gap between ticks %lld ms\n", photos.size(),
                static_cast<long long>(total), gaps.ticks, static_cast<long long>(gaps.longest_ms));
    std::printf("longest single photo on its own: %lld ms (the gap if a row ran on the window's thread)\n",
                static_cast<long long>(longest_single_row_ms(photos)));
    return 0;
}
