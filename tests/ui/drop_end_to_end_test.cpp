// The real program under a virtual X server, given a drop the way a file
// manager makes one: the whole XDND exchange, not a synthetic Qt event.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(VARDELO_TESTDATA_DIR) / "libjpeg";
const fs::path kXdndDrop = VARDELO_XDND_DROP;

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

// Starts the program, drops the file on the instructions panel, waits for
// the output file and ends the program.
constexpr char kSession[] = R"(#!/bin/sh
"$VARDELO" 2>"$WORK/vardelo.log" &
pid=$!
wid=$(/usr/bin/python3 "$WORK/find_window.py" 'Vardelo v1.4') || { echo "no window"; kill $pid; exit 3; }
"$XDND_DROP" "$wid" 150 260 "$DROPPED" || { echo "drop refused: $?"; kill $pid; exit 4; }
tries=0
while [ ! -s "$EXPECTED" ] && [ $tries -lt 600 ]; do sleep 0.1; tries=$((tries + 1)); done
sleep 0.5
kill $pid
wait $pid
exit 0
)";

// Stands in for the desktop's "open": records the request instead of starting
// a file manager.
constexpr char kFakeOpener[] = R"(#!/bin/sh
printf '%s\n' "$*" >> "$OPENED_LOG"
)";

TEST(DropEndToEnd, AFileNamedWithSpacesAndPolishLettersIsConvertedAndItsFolderOpened) {
    if (!fs::is_directory(kSamples)) GTEST_SKIP() << "test images not found in " << kSamples;
    const fs::path program = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "vardelo";
    if (!fs::exists(program)) GTEST_SKIP() << "build the vardelo target first: " << program << " is missing";
    if (!fs::exists(kXdndDrop)) GTEST_SKIP() << "the drop tool " << kXdndDrop << " is missing";
    if (!command_succeeds("command -v xvfb-run") || !command_succeeds("command -v xauth")) {
        GTEST_SKIP() << "xvfb-run and xauth are needed (Debian packages xvfb, xauth)";
    }
    if (!command_succeeds("/usr/bin/python3 -c 'import Xlib'")) {
        GTEST_SKIP() << "python3-xlib is needed for the drop tool";
    }

    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const fs::path work(temporary.path().toStdString());
    const fs::path home = work / "home";
    fs::create_directories(home / "Desktop");
    fs::create_directories(work / "bin");
    fs::create_directories(work / "photos");
    const std::string name = "wakacje nad morzem \xE2\x80\x93 \xC5\xBC\xC3\xB3\xC5\x82\xC4\x87";
    const fs::path dropped = work / "photos" / (name + ".jpg");
    fs::copy_file(kSamples / "testorig.jpg", dropped);
    const fs::path expected = home / "Desktop" / "zdjecia_000" / (name + "_800.jpg");
    write_file(work / "find_window.py", kFindWindow);
    write_file(work / "session.sh", kSession, true);
    write_file(work / "bin" / "xdg-open", kFakeOpener, true);

    const std::string command =
        "env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR"
        " HOME=" + quoted(home) + " XDG_CONFIG_HOME=" + quoted(home / ".config") +
        " PATH=" + quoted(work / "bin") + ":/usr/bin:/bin" + " WORK=" + quoted(work) +
        " VARDELO=" + quoted(program) + " XDND_DROP=" + quoted(kXdndDrop) + " DROPPED=" + quoted(dropped) +
        " EXPECTED=" + quoted(expected) + " OPENED_LOG=" + quoted(work / "opened.log") +
        " xvfb-run -a -s '-screen 0 1024x768x24' " + quoted(work / "session.sh") + " > " +
        quoted(work / "session.log") + " 2>&1";
    const int status = std::system(command.c_str());

    EXPECT_EQ(status, 0) << "session: " << read_file(work / "session.log")
                         << "\nprogram: " << read_file(work / "vardelo.log");
    ASSERT_TRUE(fs::exists(expected)) << "no output file " << expected << "\nsession: "
                                      << read_file(work / "session.log");
    const std::string jpeg = read_file(expected);
    ASSERT_GE(jpeg.size(), 4u);
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8") << "the output is not a JPEG file";
    EXPECT_NE(read_file(work / "opened.log").find("zdjecia_000"), std::string::npos)
        << "the output folder was not handed to the desktop's opener; it got: " << read_file(work / "opened.log");
}

}  // namespace
