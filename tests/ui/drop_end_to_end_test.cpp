// The real program under a virtual X server, given drops the way a file
// manager makes them: the whole XDND exchange, not a synthetic Qt event; and
// given paths on its command line the way a launcher or "Open with" does.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <system_error>

#include "support/image_fixtures.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(VARDELO_TESTDATA_DIR) / "libjpeg";
const fs::path kXdndDrop = VARDELO_XDND_DROP;

// Window points of the compact layout, in the window's own coordinates: the
// middle of the instructions panel and of the custom size box.
constexpr char kPanelPoint[] = "150 260";
constexpr char kCustomSizeBoxPoint[] = "123 131";

bool command_succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string quoted(const fs::path& path) {
    std::string out = "'";
    for (const char c : path.string()) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

void write_file(const fs::path& path, const std::string& text, bool executable = false) {
    std::ofstream(path, std::ios::binary) << text;
    if (executable) fs::permissions(path, fs::perms::owner_all);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a path that a file URL names.
std::string path_of_file_url(const std::string& url) {
    const std::string scheme = "file://";
    if (url.rfind(scheme, 0) != 0) return url;
    std::string path;
    for (std::size_t i = scheme.size(); i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size()) {
            path += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += url[i];
        }
    }
    return path;
}

// Finds the main window by its title among the top-level windows, waiting
// for it to be mapped; prints its id.
constexpr char kFindWindow[] = R"(import sys, time
from Xlib import X, display
d = display.Display()
net_name, utf8 = d.intern_atom('_NET_WM_NAME'), d.intern_atom('UTF8_STRING')
for attempt in range(600):
    for w in d.screen().root.query_tree().children:
        try:
            p = w.get_full_property(net_name, utf8)
            name = p.value.decode() if p else (w.get_wm_name() or '')
            if name == sys.argv[1] and w.get_attributes().map_state == X.IsViewable:
                print(w.id)
                sys.exit(0)
        except Exception:
            pass
    time.sleep(0.1)
sys.exit(1)
)";

// Asks a window to close as a window manager's close box does, so that the
// program goes through its normal close and saves its settings.
constexpr char kCloseWindow[] = R"(import sys
from Xlib import display, protocol
d = display.Display()
w = d.create_resource_object('window', int(sys.argv[1]))
protocols, delete = d.intern_atom('WM_PROTOCOLS'), d.intern_atom('WM_DELETE_WINDOW')
w.send_event(protocol.event.ClientMessage(window=w, client_type=protocols, data=(32, [delete, 0, 0, 0, 0])))
d.flush()
)";

// Shell functions for the sessions: start the program, wait for a file,
// close the program and wait for its end, which must be a clean one.
constexpr char kSessionFunctions[] = R"(
start_program() {
    "$VARDELO" "$@" 2>>"$WORK/vardelo.log" &
    pid=$!
    wid=$(/usr/bin/python3 "$WORK/find_window.py" 'Vardelo v1.4') || { echo "no window"; kill $pid; exit 3; }
}
wait_for_file() {
    tries=0
    while [ ! -s "$1" ] && [ $tries -lt 600 ]; do sleep 0.1; tries=$((tries + 1)); done
    [ -s "$1" ] || { echo "no file $1"; kill $pid; exit 5; }
}
close_program() {
    /usr/bin/python3 "$WORK/close_window.py" "$wid"
    wait $pid
    ended=$?
    echo "program ended: $ended"
    [ $ended -eq 0 ] || exit 6
}
)";

// The D-Bus library that Qt loads keeps a buffer to the end of the process;
// the program's own leaks still end the run with a failure.
constexpr char kLeakSuppressions[] = "leak:libdbus-1.so\n";

// Stands in for the desktop's "open": records the request instead of starting
// a file manager.
constexpr char kFakeOpener[] = R"(#!/bin/sh
printf '%s\n' "$*" >> "$OPENED_LOG"
)";

// One run of the real program under Xvfb in a private home, with the drop
// tool at hand and the desktop's opener recorded.
class XSession : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(kSamples)) GTEST_SKIP() << "test images not found in " << kSamples;
        program_ = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "vardelo";
        if (!fs::exists(program_)) GTEST_SKIP() << "build the vardelo target first: " << program_ << " is missing";
        if (!fs::exists(kXdndDrop)) GTEST_SKIP() << "the drop tool " << kXdndDrop << " is missing";
        if (!command_succeeds("command -v xvfb-run") || !command_succeeds("command -v xauth")) {
            GTEST_SKIP() << "xvfb-run and xauth are needed (Debian packages xvfb, xauth)";
        }
        if (!command_succeeds("/usr/bin/python3 -c 'import Xlib'")) {
            GTEST_SKIP() << "python3-xlib is needed for the drop tool";
        }
        ASSERT_TRUE(temporary_.isValid());
        work_ = fs::path(temporary_.path().toStdString());
        fs::create_directories(desktop());
        fs::create_directories(work_ / "bin");
        fs::create_directories(photos());
        write_file(work_ / "find_window.py", kFindWindow);
        write_file(work_ / "close_window.py", kCloseWindow);
        write_file(work_ / "leaks.supp", kLeakSuppressions);
        write_file(work_ / "bin" / "xdg-open", kFakeOpener, true);
    }

    // QTemporaryDir cannot remove names that are not UTF-8.
    void TearDown() override {
        std::error_code ignored;
        if (!work_.empty()) fs::remove_all(work_, ignored);
    }

    fs::path home() const { return work_ / "home"; }
    fs::path desktop() const { return home() / "Desktop"; }
    fs::path photos() const { return work_ / "photos"; }
    fs::path hive() const { return home() / ".config" / "Tolvenk" / "Vardelo.reg"; }
    std::string opened() const { return read_file(work_ / "opened.log"); }
    std::string session_log() const { return read_file(work_ / "session.log"); }
    std::string report() const {
        return "session: " + session_log() + "\nprogram: " + read_file(work_ / "vardelo.log");
    }

    fs::path add_photo(const fs::path& path) {
        fs::create_directories(path.parent_path());
        fs::copy_file(kSamples / "testorig.jpg", path);
        return path;
    }

    void write_hive(const std::string& sections) const {
        fs::create_directories(hive().parent_path());
        write_file(hive(), "Windows Registry Editor Version 5.00\r\n\r\n" + sections);
    }

    // Runs the session's shell steps under a fresh X server from the given
    // working folder; the exit status of the session.
    int run(const std::string& steps, const fs::path& working_folder = {}) {
        write_file(work_ / "session.sh", std::string("#!/bin/sh\n") + kSessionFunctions + steps, true);
        const std::string command =
            (working_folder.empty() ? std::string() : "cd " + quoted(working_folder) + " && ") +
            "env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR"
            " HOME=" + quoted(home()) + " XDG_CONFIG_HOME=" + quoted(home() / ".config") +
            " PATH=" + quoted(work_ / "bin") + ":/usr/bin:/bin" + " WORK=" + quoted(work_) +
            " VARDELO=" + quoted(program_) + " XDND_DROP=" + quoted(kXdndDrop) +
            " OPENED_LOG=" + quoted(work_ / "opened.log") +
            " LSAN_OPTIONS=suppressions=" + quoted(work_ / "leaks.supp") +
            " xvfb-run -a -s '-screen 0 1024x768x24' " + quoted(work_ / "session.sh") + " > " +
            quoted(work_ / "session.log") + " 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path program_;
    QTemporaryDir temporary_;
    fs::path work_;
};

void expect_jpeg(const fs::path& path) {
    const std::string jpeg = read_file(path);
    ASSERT_GE(jpeg.size(), 4u) << path;
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8") << path << " is not a JPEG file";
}

TEST_F(XSession, AFileNamedWithSpacesAndPolishLettersIsConvertedAndItsFolderOpened) {
    const std::string name = "wakacje nad morzem \xE2\x80\x93 \xC5\xBC\xC3\xB3\xC5\x82\xC4\x87";
    const fs::path dropped = add_photo(photos() / (name + ".jpg"));
    const fs::path expected = desktop() / "zdjecia_000" / (name + "_800.jpg");

    const int status = run("start_program\n"
                           "\"$XDND_DROP\" \"$wid\" " + std::string(kPanelPoint) + " " + quoted(dropped) +
                           " || { echo \"drop refused: $?\"; kill $pid; exit 4; }\n"
                           "wait_for_file " + quoted(expected) + "\nclose_program\n");

    EXPECT_EQ(status, 0) << report();
    ASSERT_TRUE(fs::exists(expected)) << "no output file " << expected << "\n" << report();
    expect_jpeg(expected);
    EXPECT_NE(opened().find("zdjecia_000"), std::string::npos)
        << "the output folder was not handed to the desktop's opener; it got: " << opened();
}

// GTK file managers offer the file list as text too; the custom size box
// would take it as text, and the mangled size would be saved at close.
TEST_F(XSession, ADropOnTheCustomSizeBoxWithTextBesideTheFilesMakesRowsAndLeavesTheSizeAlone) {
    write_hive("[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\ImageSize]\r\n"
               "\"Size2Sel\"=\"0\"\r\n\"Size5Sel\"=\"1\"\r\n\"UserDefined\"=\"123\"\r\n");
    const fs::path dropped = add_photo(photos() / "beach.jpg");
    const std::string source_before = read_file(dropped);
    const fs::path expected = desktop() / "zdjecia_000" / "beach_123.jpg";

    const int status = run("start_program\n"
                           "\"$XDND_DROP\" --with-text \"$wid\" " + std::string(kCustomSizeBoxPoint) + " " +
                           quoted(dropped) + " || { echo \"drop refused: $?\"; kill $pid; exit 4; }\n"
                           "wait_for_file " + quoted(expected) + "\nclose_program\n");

    EXPECT_EQ(status, 0) << report();
    ASSERT_TRUE(fs::exists(expected)) << "the drop made no row\n" << report();
    expect_jpeg(expected);
    EXPECT_EQ(read_file(dropped), source_before) << "the source changed";
    const std::string saved = read_file(hive());
    const std::size_t custom_size = saved.find("\"UserDefined\"=\"123\"");
    EXPECT_TRUE(custom_size != std::string::npos && saved.find_first_of("\r\n", custom_size) == custom_size + 19)
        << "the custom size was not saved as it was; the settings file holds:\n" << saved;
}

TEST_F(XSession, ALinkOnlyDragIsConvertedAsALinkAndLeavesTheSourceAlone) {
    const fs::path dropped = add_photo(photos() / "link.jpg");
    const std::string source_before = read_file(dropped);
    const fs::path expected = desktop() / "zdjecia_000" / "link_800.jpg";

    const int status = run("start_program\n"
                           "\"$XDND_DROP\" --action link \"$wid\" " + std::string(kPanelPoint) + " " +
                           quoted(dropped) + " || { echo \"drop refused: $?\"; kill $pid; exit 4; }\n"
                           "wait_for_file " + quoted(expected) + "\nclose_program\n");

    EXPECT_EQ(status, 0) << report();
    EXPECT_NE(session_log().find("drop finished action=XdndActionLink"), std::string::npos)
        << "the window did not report a link\n" << report();
    ASSERT_TRUE(fs::exists(expected)) << report();
    expect_jpeg(expected);
    EXPECT_EQ(read_file(dropped), source_before) << "the source changed";
}

// A file manager deletes the sources of a move that succeeded. The copy that
// follows shows that the window has handled the drag before: drops are taken
// in the order they come.
TEST_F(XSession, AMoveOnlyDragIsRefusedAndTheSourceStays) {
    const fs::path moved = add_photo(photos() / "moved.jpg");
    const fs::path copied = add_photo(photos() / "copied.jpg");
    const std::string source_before = read_file(moved);
    const fs::path copied_output = desktop() / "zdjecia_000" / "copied_800.jpg";

    const int status = run("start_program\n"
                           "\"$XDND_DROP\" --action move \"$wid\" " + std::string(kPanelPoint) + " " +
                           quoted(moved) + "; echo \"move drop: $?\"\n"
                           "\"$XDND_DROP\" \"$wid\" " + std::string(kPanelPoint) + " " + quoted(copied) +
                           " || { echo \"drop refused: $?\"; kill $pid; exit 4; }\n"
                           "wait_for_file " + quoted(copied_output) + "\nclose_program\n");

    EXPECT_EQ(status, 0) << report();
    EXPECT_NE(session_log().find("move drop: 1"), std::string::npos) << "the move was not refused\n" << report();
    EXPECT_TRUE(fs::exists(copied_output)) << report();
    EXPECT_FALSE(fs::exists(desktop() / "zdjecia_000" / "moved_800.jpg")) << "the refused move was converted";
    EXPECT_EQ(read_file(moved), source_before) << "the source of the refused move changed";
}

// A launcher's %F and "Open with" hand over relative or absolute paths; they
// are one drop, made with the stored options once the window is shown.
TEST_F(XSession, PathsOnTheCommandLineAreOneDropWithTheStoredOptions) {
    write_hive("[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\ImageSize]\r\n"
               "\"Size1Sel\"=\"1\"\r\n\"Size2Sel\"=\"0\"\r\n\r\n"
               "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\DestinationDir]\r\n"
               "\"Current\"=\"1\"\r\n\"Desktop\"=\"0\"\r\n\r\n"
               "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\Settings]\r\n"
               "\"Language\"=dword:00000001\r\n");
    add_photo(photos() / "photo.jpg");
    add_photo(photos() / "album" / "inside.jpg");
    const fs::path output = photos() / "images_000";

    const int status = run("start_program photo.jpg album/\n"
                           "wait_for_file " + quoted(output / "inside_640.jpg") + "\nclose_program\n",
                           photos());

    EXPECT_EQ(status, 0) << report();
    expect_jpeg(output / "photo_640.jpg");
    expect_jpeg(output / "inside_640.jpg");
    EXPECT_EQ(opened().find('\n'), opened().size() - 1) << "not one drop: the opener got\n" << opened();
    EXPECT_EQ(path_of_file_url(opened().substr(0, opened().find('\n'))), output.string()) << opened();
}

// The opener gets a file URL; decoded, it must name the folder that exists,
// byte for byte, also when its name is not UTF-8.
TEST_F(XSession, AnOutputFolderWhoseNameIsNotUtf8IsOpenedByItsExactBytes) {
    write_hive("[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\DestinationDir]\r\n"
               "\"Current\"=\"1\"\r\n\"Desktop\"=\"0\"\r\n");
    const fs::path album = photos() / "album \xFF\xFE \xB3\xF3" "d\xBF";
    const fs::path dropped = add_photo(album / "photo.jpg");
    const fs::path output = album / "zdjecia_000";

    const int status = run("start_program " + quoted(dropped) + "\nwait_for_file " +
                           quoted(output / "photo_800.jpg") + "\nclose_program\n");

    EXPECT_EQ(status, 0) << report();
    expect_jpeg(output / "photo_800.jpg");
    ASSERT_FALSE(opened().empty()) << "nothing was opened\n" << report();
    EXPECT_EQ(path_of_file_url(opened().substr(0, opened().find('\n'))), output.string())
        << "the opener got " << opened();
}

// Only paths are taken from the command line: an unknown option ends the
// program before it shows a window or touches a file.
TEST(CommandLine, AnUnknownOptionPrintsTheUsageExitsWithTwoAndDoesNothing) {
    const fs::path program = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "vardelo";
    if (!fs::exists(program)) GTEST_SKIP() << "build the vardelo target first: " << program << " is missing";
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const fs::path work(temporary.path().toStdString());
    fs::create_directories(work / "home" / "Desktop");
    // A photo of our own: the shared samples may be absent, and this one is
    // never read.
    vardelo::testing::write_jpeg((work / "photo.jpg").string(),
                                 vardelo::testing::make_rgb_image(16, 16, [](int x, int y) {
                                     return vardelo::Rgb{static_cast<std::uint8_t>(16 * x),
                                                         static_cast<std::uint8_t>(16 * y), 99};
                                 }));

    const std::string command = "cd " + quoted(work) + " && env -u DISPLAY -u WAYLAND_DISPLAY HOME=" +
                                quoted(work / "home") + " XDG_CONFIG_HOME=" + quoted(work / "home" / ".config") +
                                " QT_QPA_PLATFORM=offscreen " + quoted(program) +
                                " photo.jpg --no-such-option 2>" + quoted(work / "stderr.txt");
    const int status = std::system(command.c_str());

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(read_file(work / "stderr.txt").find("usage: vardelo"), std::string::npos)
        << read_file(work / "stderr.txt");
    EXPECT_FALSE(fs::exists(work / "home" / ".config")) << "the settings were touched";
    EXPECT_TRUE(fs::is_empty(work / "home" / "Desktop")) << "an output folder was made";
    EXPECT_FALSE(fs::exists(work / "zdjecia_000")) << "an output folder was made";
}

}  // namespace
