// The window's own cost during a large drop: a drop of many paths through the
// real main window (offscreen), its immediate repaints and message processing
// included, against the same drop through the plain host, which has no window.
// The difference per path is what the list, counter and bar add.
//
// usage: vardelo-ui-bench [PATHS]   (default 2000)

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Unit1.h"
#include "batch/drop_event.h"
#include "batch/plain_host.h"
#include "lang/language_switch.h"
#include "image/bitmap.h"
#include "image/jpeg_codec.h"

namespace {

using Clock = std::chrono::steady_clock;

// Encodes one small JPEG once and writes it, or a short text, under count numbered names; the
// pixel bytes are i * 7 wrapped to 8 bits, a pattern rather than a flat colour.
std::vector<std::string> make_files(const std::string& folder, int count, bool images) {
    std::vector<std::string> paths;
    std::vector<std::uint8_t> jpeg;
    if (images) {
        vardelo::Bitmap small = vardelo::Bitmap::blank(227, 149, vardelo::Bitmap::Format::Rgb24);
        for (std::size_t i = 0; i < small.pixels.size(); ++i) small.pixels[i] = static_cast<std::uint8_t>(i * 7);
        jpeg = vardelo::encode_jpeg(small, 90);
    }
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "/file" + std::to_string(i) + (images ? ".jpg" : ".txt");
        std::ofstream out(path, std::ios::binary);
        if (images) out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        else out << "not an image";
        paths.push_back(path);
    }
    return paths;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double drop_through_window(const std::vector<std::string>& paths) {
    vardelo::TFormPelvora window;
    // A do-nothing opener, so a finished batch opens no folder.
    window.set_folder_opener([](const std::string&) {});
    window.show();
    // The first show and paint are handled before the clock starts, so they are not counted.
    QCoreApplication::processEvents();
    const auto start = Clock::now();
    vardelo::drop_event(window.batch_host(), paths);
    return seconds_since(start);
}

double drop_through_plain_host(const std::vector<std::string>& paths) {
    vardelo::PlainHost host;
    // Language 0's words and no folder opening, to match the window's drop.
    host.current_words = vardelo::current_words_of_language(0);
    host.batch_options.open_folder_after = false;
    const auto start = Clock::now();
    vardelo::drop_event(host, paths);
    return seconds_since(start);
}

// Both drops get the same paths, the window first; their difference over the path count is what
// the window adds, so 5 s against 3 s over 2000 paths is 1 ms per path.
void report(const char* what, const std::vector<std::string>& paths) {
    const double window = drop_through_window(paths);
    const double plain = drop_through_plain_host(paths);
    const double count = static_cast<double>(paths.size());
    std::printf("%-22s %5zu paths: window %7.3f s (%.2f ms/path), no window %7.3f s (%.2f ms/path), "
                "window's own %.2f ms/path, ratio %.2f\n",
                what, paths.size(), window, 1000 * window / count, plain, 1000 * plain / count,
                1000 * (window - plain) / count, window / plain);
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless a platform is already chosen; HOME and the config folder then point into a
    // temporary folder with a Desktop, all set before QApplication exists, so the user's own
    // settings and desktop are left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    std::filesystem::create_directories(home.filePath(QStringLiteral("Desktop")).toStdString());
    QApplication application(argc, argv);
    // The first argument, if any, is the path count; std::stoi throws on text that is not a
    // number.
    const int count = argc > 1 ? std::stoi(argv[1]) : 2000;

    QTemporaryDir sources;
    const std::string folder = QFile::encodeName(sources.path()).toStdString();
    // Separate folders keep the two sets' numbered names apart.
    std::filesystem::create_directories(folder + "/text");
    std::filesystem::create_directories(folder + "/images");
    report("non-images (intake)", make_files(folder + "/text", count, false));
    report("small JPEGs (convert)", make_files(folder + "/images", count, true));
    return 0;
}
