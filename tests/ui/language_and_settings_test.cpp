// The language switch and the settings store on the real main window with its
// two dialogs: every text of the three windows in both languages, a switch in
// the middle of a batch, and the options, position and language across a
// restart through the hive file.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Unit1.h"
#include "private_home.h"
#include "program_windows.h"
#include "UnitHelp.h"
#include "UnitOProgramie.h"
#include "batch/host.h"
#include "lang/text_table.h"
#include "support/image_fixtures.h"
#include "ui/preview_view.h"
#include "ui/status_colours.h"

namespace vardelo {
namespace {

namespace fs = std::filesystem;
using ui_testing::names_in;
using ui_testing::PrivateHome;
using ui_testing::read_text;
using ui_testing::write_text;


// Pads to at least three digits: 7 gives "007" and 42 gives "042". The width is a minimum, so 1000
// gives "1000", and 16 bytes holds any int.
std::string three_digits(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

// The values of the hive file as written: section, then value name, then the
// text after the "=" ("\"1\"", "dword:0000000a", ...). Read here line by line,
// without the program's own parser.
using HiveValues = std::map<std::string, std::map<std::string, std::string>>;

// Each line's trailing carriage return is dropped first, because the file uses CRLF line ends, as
// the hives written by the tests do.
HiveValues hive_values(const fs::path& hive) {
    HiveValues values;
    std::istringstream lines(read_text(hive));
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A section keeps only the text after the last backslash. For example,
        // "[HKEY_CURRENT_USER\Software\Tolvenk\Vardelo\Settings]" gives "Settings]", and pop_back
        // then removes the "]".
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(line.rfind('\\') + 1);
            section.pop_back();
        } else if (line.starts_with('"') && line.find("\"=") != line.npos) {
            const std::size_t equals = line.find("\"=");
            values[section][line.substr(1, equals - 1)] = line.substr(equals + 2);
        }
    }
    return values;
}

// A value of the hive file, or nothing when it was never written.
std::optional<std::string> stored_value(const HiveValues& values, const std::string& section,
                                        const std::string& name) {
    // A missing section and a missing name both give nullopt, so an option that was never stored
    // shows up as nothing rather than as an empty string.
    const auto in_section = values.find(section);
    if (in_section == values.end()) return std::nullopt;
    const auto value = in_section->second.find(name);
    if (value == in_section->second.end()) return std::nullopt;
    return value->second;
}

// Writes the value's bits as eight lowercase hex digits. For example, 10 gives "dword:0000000a"
// and 100 gives "dword:00000064".
std::string dword_text(std::int32_t number) {
    char text[32];
    std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(number));
    return text;
}

// String values in the hive are written in double quotes, as in "\"1\"", so expected values are
// wrapped the same way.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// QAbstractButton covers push, radio and check buttons. Any widget of a class not listed here
// gives an empty string, so its text compares equal in every language.
QString caption_of(const QWidget& widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) return group->title();
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&widget)) return memo->toPlainText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) return edit->text();
    return {};
}

enum class Owner { Main, About, Help };

// Where a text of the table shows: a widget's caption, a column heading of the
// file list, or (with neither) the window caption of its owner.
struct TextPlace {
    TextTarget target;
    Owner owner;
    const char* object;
    // The value -1 marks a place that is not a list column. A place with neither a column nor an
    // object name is its owner's window caption.
    int column = -1;
};

// This is built once. Column 6 has no entry; its fixed heading is read separately. expect_language
// fails for any text target in the table that has no entry here.
const std::vector<TextPlace>& text_places() {
    using enum TextTarget;
    static const std::vector<TextPlace> places{
        {ButtonLang, Owner::Main, "ButtonLang"},
        {GroupBoxSize, Owner::Main, "GroupBoxSize"},
        {ResSize1, Owner::Main, "RadioButtonResSize1"},
        {ResSize2, Owner::Main, "RadioButtonResSize2"},
        {ResSize3, Owner::Main, "RadioButtonResSize3"},
        {ResSize4, Owner::Main, "RadioButtonResSize4"},
        {ResSizeO, Owner::Main, "RadioButtonResSizeO"},
        {ResSizeU, Owner::Main, "RadioButtonResSizeU"},
        {GroupBoxQuality, Owner::Main, "GroupBoxQuality"},
        {LabelQualInfo, Owner::Main, "LabelQualInfo"},
        {Compres1, Owner::Main, "RadioButtonCompres1"},
        {Compres2, Owner::Main, "RadioButtonCompres2"},
        {Compres3, Owner::Main, "RadioButtonCompres3"},
        {CheckBoxOpenDir, Owner::Main, "CheckBoxOpenDir"},
        {GroupBoxDirectory, Owner::Main, "GroupBoxDirectory"},
        {ButtonOProgramie, Owner::Main, "ButtonOProgramie"},
        {ButtonHelp, Owner::Main, "ButtonHelp"},
        {LabelUG1, Owner::Main, "LabelUG1"},
        {LabelUG2, Owner::Main, "LabelUG2"},
        {LabelUG3, Owner::Main, "LabelUG3"},
        {LabelUG4, Owner::Main, "LabelUG4"},
        {LabelAbout1, Owner::About, "LabelAbout1"},
        {LabelAbout2, Owner::About, "LabelAbout2"},
        {HelpCaption, Owner::Help, nullptr},
        {Column0, Owner::Main, nullptr, 0},
        {Column1, Owner::Main, nullptr, 1},
        {Column2, Owner::Main, nullptr, 2},
        {Column3, Owner::Main, nullptr, 3},
        {Column4, Owner::Main, nullptr, 4},
        {Column5, Owner::Main, nullptr, 5},
        {Column7, Owner::Main, nullptr, 7},
        {Column8, Owner::Main, nullptr, 8},
    };
    return places;
}

// Names a place for failure messages: the column heading, the Help caption, or the widget's object
// name.
std::string describe(const TextPlace& place) {
    if (place.column >= 0) return "column " + std::to_string(place.column) + " heading";
    if (!place.object) return "Help caption";
    return place.object;
}

// Everything the three windows show that a language could change, read from
// the widgets while each dialog is open.
struct ShownTexts {
    std::map<TextTarget, std::string> table;
    // These two captions depend on the folder number as well as the language, so they are compared
    // by the tests themselves rather than through the table.
    std::string beside_source;  // RadioButtonDirCurrent
    std::string on_desktop;     // RadioButtonDirPulpit
    bool english_guide_visible = false;
    bool polish_guide_visible = false;
    // Every other caption, tooltip and text of the three windows, by owner and
    // object: no switch may change them.
    std::map<std::string, std::string> others;
};

// The three windows, with what the language tests read of them.
struct Program : ui_testing::Program {
    std::string caption(const char* name) { return control<QAbstractButton>(name).text().toStdString(); }
    void press_language() { control<QPushButton>("ButtonLang").click(); }
    void select(const char* option) { control<QAbstractButton>(option).click(); }

    // Presses a button of the main window that opens a dialog modally and runs
    // read while the dialog is on screen, then closes it.
    void while_open(const char* button, QDialog& dialog, const std::function<void()>& read) {
        bool opened_modally = false;
        QTimer inside;
        inside.setSingleShot(true);
        QObject::connect(&inside, &QTimer::timeout, [&] {
            // Both checks are needed: the dialog must be the active modal widget and also visible.
            opened_modally = QApplication::activeModalWidget() == &dialog && dialog.isVisible();
            if (opened_modally) read();
            dialog.reject();
        });
        inside.start(0);
        control<QPushButton>(button).click();
        EXPECT_TRUE(opened_modally) << button << " did not open its dialog modally";
    }

    QWidget& owner(Owner which) {
        switch (which) {
            case Owner::Main: return window;
            case Owner::About: return about;
            case Owner::Help: return help;
        }
        // Reached only for a value outside the three enumerators. It also ensures every path
        // either returns or throws.
        throw std::logic_error("unknown owner");
    }

    std::string shown_text(const TextPlace& place) {
        QWidget& owner_widget = owner(place.owner);
        // Column headings are always read from the main window's file list, whatever the place's
        // owner.
        if (place.column >= 0) return list().horizontalHeaderItem(place.column)->text().toStdString();
        if (!place.object) return owner_widget.windowTitle().toStdString();
        const auto* widget = owner_widget.findChild<QWidget*>(QString::fromLatin1(place.object));
        // A table entry that names a missing widget throws here rather than dereferencing null.
        if (!widget) throw std::logic_error(std::string("no widget ") + place.object);
        return caption_of(*widget).toStdString();
    }

    void read_places(Owner which, ShownTexts& into) {
        for (const TextPlace& place : text_places()) {
            if (place.owner == which) into.table[place.target] = shown_text(place);
        }
    }

    // Every text of one window except those of the table: its caption, and
    // the caption and tooltip of each widget on it.
    void read_others(Owner which, ShownTexts& into) {
        QWidget& top = owner(which);
        std::set<QString> changing;
        for (const TextPlace& place : text_places()) {
            if (place.owner != which || place.column >= 0) continue;
            changing.insert(place.object ? QString::fromLatin1(place.object) : top.objectName());
        }
        // The two folder options change with the language but are not table places, so they are
        // excluded by name.
        changing.insert(QStringLiteral("RadioButtonDirCurrent"));
        changing.insert(QStringLiteral("RadioButtonDirPulpit"));
        // Keys take the form "FormPelvora/ButtonClose", or "FormPelvora/ButtonClose tooltip" for a
        // tooltip.
        const std::string prefix = top.objectName().toStdString() + "/";
        if (!changing.contains(top.objectName())) {
            into.others[prefix + "caption"] = top.windowTitle().toStdString();
        }
        for (const QWidget* widget : top.findChildren<QWidget*>()) {
            const QString name = widget->objectName();
            // This skips widgets of other top-level windows, unnamed widgets, and Qt's internal
            // ones whose names start with "qt_".
            if (widget->window() != &top || name.isEmpty() || name.startsWith(QStringLiteral("qt_"))) {
                continue;
            }
            const std::string key = prefix + name.toStdString();
            into.others[key + " tooltip"] = widget->toolTip().toStdString();
            if (!changing.contains(name)) into.others[key] = caption_of(*widget).toStdString();
        }
    }

    ShownTexts shown_texts() {
        ShownTexts shown;
        read_places(Owner::Main, shown);
        read_others(Owner::Main, shown);
        // Column 6 is in no table place, so it is stored under a fixed key and checked as
        // unchanging in expect_language.
        shown.others["FormPelvora/column 6 heading"] = list().horizontalHeaderItem(6)->text().toStdString();
        shown.beside_source = caption("RadioButtonDirCurrent");
        shown.on_desktop = caption("RadioButtonDirPulpit");
        // Each dialog is read through while_open, so its texts are those shown after a press of
        // its button.
        while_open("ButtonOProgramie", about, [&] {
            read_places(Owner::About, shown);
            read_others(Owner::About, shown);
        });
        while_open("ButtonHelp", help, [&] {
            read_places(Owner::Help, shown);
            read_others(Owner::Help, shown);
            // Only the guide of the current language should be visible. expect_language compares
            // both flags against is_english.
            shown.english_guide_visible = help.findChild<QWidget*>(QStringLiteral("MemoENG"))->isVisible();
            shown.polish_guide_visible = help.findChild<QWidget*>(QStringLiteral("MemoPL"))->isVisible();
        });
        return shown;
    }
};

// Lists, key by key, where two sets of texts differ.
std::string differences(const std::map<std::string, std::string>& have,
                        const std::map<std::string, std::string>& want) {
    // Keys from both sides are merged. A key present on one side only shows as "(none)" on the
    // other, while an empty text shows as "" and still differs from "(none)".
    std::string report;
    std::set<std::string> keys;
    for (const auto& [key, text] : have) keys.insert(key);
    for (const auto& [key, text] : want) keys.insert(key);
    for (const std::string& key : keys) {
        const auto in_have = have.find(key);
        const auto in_want = want.find(key);
        const std::string have_text = in_have == have.end() ? "(none)" : "\"" + in_have->second + "\"";
        const std::string want_text = in_want == want.end() ? "(none)" : "\"" + in_want->second + "\"";
        if (have_text != want_text) {
            report += "  " + key + ": have " + have_text + ", want " + want_text + "\n";
        }
    }
    return report;
}

// Every text of the table shows in the language of the flag, the guide of that
// language is the visible one, and the window holds that language's words.
void expect_language(const ShownTexts& shown, const Program& program, std::int32_t flag,
                     const std::string& when) {
    const bool english = is_english(flag);
    for (const TextPlace& place : text_places()) {
        const auto found = shown.table.find(place.target);
        // This assertion stops the function at the first place that was never read, before .at()
        // or comparisons run on it.
        ASSERT_NE(found, shown.table.end()) << describe(place) << " was not read " << when;
        EXPECT_EQ(found->second, std::string(text_of(place.target, flag)))
            << describe(place) << " " << when << " (flag " << flag << ")";
    }
    // This is the reverse check: any target in the text table without a place in text_places is
    // reported.
    for (const TextEntry& entry : text_table()) {
        EXPECT_TRUE(shown.table.contains(entry.target))
            << "the test does not know where text target " << static_cast<int>(entry.target) << " shows";
    }
    EXPECT_EQ(shown.english_guide_visible, english) << "the English guide " << when;
    EXPECT_EQ(shown.polish_guide_visible, !english) << "the Polish guide " << when;

    const WordTexts& want = word_texts(flag);
    const CurrentWords& have = program.window.words();
    EXPECT_EQ(have.folder.folder_prefix, want.folder_prefix) << when;
    EXPECT_EQ(have.folder.desktop_marker, want.desktop_marker) << when;
    EXPECT_EQ(have.folder_status, want.folder_status) << when;
    EXPECT_EQ(have.ignore_status, want.ignore_status) << when;
    EXPECT_EQ(have.waiting_status, want.waiting_status) << when;
    EXPECT_EQ(have.done_status, want.done_status) << when;
    EXPECT_EQ(have.error_status, want.error_status) << when;

    // Named in every language alike.
    EXPECT_EQ(shown.table.at(TextTarget::Column5), "Status") << when;
    EXPECT_EQ(shown.others.at("FormPelvora/column 6 heading"), "Path") << when;
    EXPECT_EQ(shown.others.at("FormPelvora/caption"), "Vardelo v1.4") << when;
    EXPECT_EQ(shown.others.at("FormPelvora/ButtonClose"), "Zamknij") << when;
    EXPECT_EQ(shown.others.at("FormOProgramie/caption"), "O programie") << when;
}

TEST(LanguageSwitch, TwoPressesRestoreEveryTextOfTheThreeWindowsAndKeepTheFolderNumbers) {
    PrivateHome home;
    for (int number = 0; number < 3; ++number) {
        // With zdjecia_000 to zdjecia_002 on the Desktop, the Desktop option shows number 003
        // below.
        fs::create_directory(home.desktop() / ("zdjecia_" + three_digits(number)));
    }
    const fs::path photos = home.path() / "photos";
    // zdjecia_000 beside the dropped file leads the run's folder to take zdjecia_001. The dropped
    // file is not an image, yet the drop is still accepted.
    fs::create_directories(photos / "zdjecia_000");
    write_text(photos / "notes.txt", "not an image");

    Program program;
    program.show();
    program.select("RadioButtonDirCurrent");
    ASSERT_TRUE(program.drop({photos / "notes.txt"}));
    program.run_queued_drops();
    ASSERT_EQ(program.window.run_values().output_folder, (photos / "zdjecia_001").string());

    const ShownTexts first = program.shown_texts();
    expect_language(first, program, 0, "at the first show");
    EXPECT_EQ(first.beside_source, "./zdjecia_001");
    EXPECT_EQ(first.on_desktop, "PULPIT/ zdjecia_003");

    program.press_language();
    const ShownTexts english = program.shown_texts();
    expect_language(english, program, 1, "after one press");
    EXPECT_EQ(english.beside_source, "./images_001");
    EXPECT_EQ(english.on_desktop, "DESKTOP/ images_003");
    // Every text outside the table must be identical in English and Polish.
    EXPECT_EQ(english.others, first.others)
        << "texts that a switch changed:\n" << differences(english.others, first.others);

    program.press_language();
    const ShownTexts again = program.shown_texts();
    expect_language(again, program, 0, "after two presses");
    EXPECT_EQ(again.table, first.table);
    EXPECT_EQ(again.beside_source, first.beside_source);
    EXPECT_EQ(again.on_desktop, first.on_desktop);
    EXPECT_EQ(again.others, first.others)
        << "texts that two switches changed:\n" << differences(again.others, first.others);
    // The switches rename only the captions. The run's folder keeps its Polish name.
    EXPECT_EQ(program.window.run_values().output_folder, (photos / "zdjecia_001").string());
}

TEST(LanguageSwitch, AFourDigitFolderNumberIsKeptWholeInBothOutputPlaces) {
    PrivateHome home;
    // Folders zdjecia_000 to zdjecia_999 fill every three-digit number, so the next folder is
    // zdjecia_1000.
    for (int number = 0; number < 1000; ++number) {
        fs::create_directory(home.desktop() / ("zdjecia_" + three_digits(number)));
    }
    write_text(home.desktop() / "notes.txt", "not an image");

    Program program;
    program.show();
    EXPECT_EQ(program.caption("RadioButtonDirPulpit"), "PULPIT/ zdjecia_1000");
    // The Desktop is also beside the dropped file, so the run's folder takes
    // the same number there.
    program.select("RadioButtonDirCurrent");
    ASSERT_TRUE(program.drop({home.desktop() / "notes.txt"}));
    program.run_queued_drops();
    EXPECT_EQ(program.window.run_values().output_folder, (home.desktop() / "zdjecia_1000").string());
    EXPECT_EQ(program.caption("RadioButtonDirCurrent"), "./zdjecia_1000");

    program.press_language();
    EXPECT_EQ(program.caption("RadioButtonDirPulpit"), "DESKTOP/ images_1000");
    EXPECT_EQ(program.caption("RadioButtonDirCurrent"), "./images_1000");
    program.press_language();
    EXPECT_EQ(program.caption("RadioButtonDirPulpit"), "PULPIT/ zdjecia_1000");
    EXPECT_EQ(program.caption("RadioButtonDirCurrent"), "./zdjecia_1000");
}

TEST(StoredLanguage, IsAppliedAtTheFirstShowAndTheButtonStoresZeroOrOne) {
    struct Case {
        int presses;
        std::int32_t want_flag;
    };
    // The hive holds flag 2. With no press the flag stays 2, one press gives 0, and a second gives
    // 1. Each case starts with a fresh home and window.
    for (const Case& c : {Case{0, 2}, Case{1, 0}, Case{2, 1}}) {
        const std::string when = "after " + std::to_string(c.presses) + " presses";
        SCOPED_TRACE(when);
        PrivateHome home;
        // CRLF line ends here match the hive format that hive_values parses.
        home.write_hive(
            "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\Settings]\r\n\"Language\"=dword:00000002\r\n");
        Program program;
        EXPECT_EQ(program.window.language_flag(), 2);
        // The Desktop is empty, so the number is 000. The English words already show before
        // show(), so the stored flag is applied when the window is built.
        EXPECT_EQ(program.caption("RadioButtonDirPulpit"), "DESKTOP/ images_000") << "before the first show";
        program.show();
        expect_language(program.shown_texts(), program, 2, "at the first show");
        EXPECT_EQ(program.caption("ButtonLang"), "PL");
        EXPECT_EQ(program.window.language_flag(), 2) << "the first show changed the stored flag";

        for (int press = 0; press < c.presses; ++press) program.press_language();
        EXPECT_EQ(program.window.language_flag(), c.want_flag);
        expect_language(program.shown_texts(), program, c.want_flag, when);

        // Closing the window writes the store, which is then read back without the program's
        // parser.
        program.window.close();
        EXPECT_EQ(stored_value(hive_values(home.hive()), "Settings", "Language"), dword_text(c.want_flag))
            << "the store holds:\n" << read_text(home.hive());
    }
}

// Lets a test ask the list's delegate how it would draw a cell.
class DelegateProbe : public StatusColourDelegate {
public:
    using StatusColourDelegate::StatusColourDelegate;
    bool coloured(const QModelIndex& index) const {
        QStyleOptionViewItem option;
        initStyleOption(&option, index);
        return option.backgroundBrush.style() != Qt::NoBrush;
    }
};

TEST(LanguageSwitch, DuringABatchLeavesTheRestOfThatDropWaitingAndRenamesNothing) {
    PrivateHome home;
    const fs::path photos = home.path() / "photos";
    for (int number = 0; number < 3; ++number) {
        fs::create_directories(photos / ("zdjecia_" + three_digits(number)));
    }
    const fs::path output = photos / "zdjecia_003";
    // Rows large enough that a frame of the screen passes during each one, so
    // the window processes messages between rows.
    const Bitmap large = testing::make_rgb_image(2400, 1800, [](int x, int y) {
        // The coordinates wrap modulo 256 in the casts, giving a varied image so the JPEG stays
        // costly to convert.
        return Rgb{static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 3),
                   static_cast<std::uint8_t>(x ^ y)};
    });
    testing::write_jpeg((photos / "p0.jpg").string(), large);
    // Each of the six rows is a copy of p0.jpg, so every row costs the same time to convert.
    constexpr int kRows = 6;
    std::vector<fs::path> first_drop{photos / "p0.jpg"};
    for (int i = 1; i < kRows; ++i) {
        first_drop.push_back(photos / ("p" + std::to_string(i) + ".jpg"));
        fs::copy_file(first_drop.front(), first_drop.back());
    }

    Program program;
    program.show();
    program.select("RadioButtonDirCurrent");
    const QTableWidget& list = program.list();
    // This probe is separate from the list's own delegate. It is built from the window's words and
    // has no parent.
    const DelegateProbe probe(program.window.words(), nullptr);
    // In the list, the Status column is one past the Status index of Cell.
    const int status_column = static_cast<int>(Cell::Status) + 1;

    // Presses the language button while the batch runs, the first time the
    // window handles a message once the first row is converted. The window
    // stays live while a row's work runs, so the press can come before or
    // after the commit of the row whose turn it is.
    int converted = -1;
    bool done_row_coloured_before = false;
    QTimer switcher;
    // This repeating zero-interval timer runs on each pass of the event loop. It waits until a
    // drop is running, LabelCount shows a '/', and the first row reads as done in Polish. Then it
    // stops so that it presses the button only once.
    QObject::connect(&switcher, &QTimer::timeout, [&] {
        if (!program.window.run_values().drop_running) return;
        if (!program.control<QLabel>("LabelCount").text().contains(QLatin1Char('/'))) return;
        const std::vector<FileRow> now = program.rows();
        const auto is_done = [](const FileRow& row) { return row.cell(Cell::Status) == word_texts(0).done_status; };
        if (!is_done(now.front())) return;
        switcher.stop();
        // Done rows are counted just before the press. They must be at least one and fewer than
        // kRows for the test to mean anything.
        converted = static_cast<int>(std::count_if(now.begin(), now.end(), is_done));
        // Row 0 is done, so under the former language it must be coloured; this is checked before
        // the switch.
        done_row_coloured_before = probe.coloured(list.model()->index(0, status_column));
        program.press_language();
    });
    switcher.start(0);
    ASSERT_TRUE(program.drop(first_drop));
    program.run_queued_drops();
    // The timer is stopped here as well in case it never fired.
    switcher.stop();

    ASSERT_GE(converted, 1) << "the switch never came during the conversion pass";
    ASSERT_LT(converted, kRows) << "the switch came after the last row";
    EXPECT_TRUE(done_row_coloured_before);
    const std::vector<FileRow> rows = program.rows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
    std::set<std::string> want_outputs;
    for (int i = 0; i < kRows; ++i) {
        // Rows finished before the switch keep the Polish done word. The rest stay in the Polish
        // waiting word, with their result size unknown ("?").
        const bool before = i < converted;
        const std::string_view want_status =
            before ? word_texts(0).done_status : word_texts(0).waiting_status;
        EXPECT_EQ(rows[i].cell(Cell::Status), want_status)
            << "row " << i << " of " << kRows << ", switched after " << converted << " rows";
        if (before) {
            // Each converted row leaves p<i>_800.jpg in zdjecia_003, and no other file may appear
            // there.
            want_outputs.insert("p" + std::to_string(i) + "_800.jpg");
        } else {
            EXPECT_EQ(rows[i].cell(Cell::ResultSize), "?") << "row " << i;
        }
        // After the switch, no row is coloured, whether done or waiting.
        EXPECT_FALSE(probe.coloured(list.model()->index(i, status_column)))
            << "row " << i << " keeps a colour of the former language";
    }
    EXPECT_EQ(names_in(output), want_outputs);
    EXPECT_EQ(program.window.run_values().output_folder, output.string());
    // The caption now shows the English name, while the run's folder keeps zdjecia_003.
    EXPECT_EQ(program.caption("RadioButtonDirCurrent"), "./images_003");
    // The output folder was opened exactly once.
    EXPECT_EQ(program.opened, std::vector<std::string>{output.string()});

    ASSERT_TRUE(program.preview().has_picture()) << "the batch left no picture in the preview";
    program.list().selectRow(0);
    // Selecting a row still in Polish words clears the preview.
    EXPECT_FALSE(program.preview().has_picture()) << "a row in the former language was previewed";

    // A later drop takes the English words and the run's folder as it was named.
    const Bitmap small = testing::make_rgb_image(300, 200, [](int x, int y) {
        return Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 128};
    });
    testing::write_jpeg((photos / "later.jpg").string(), small);
    ASSERT_TRUE(program.drop({photos / "later.jpg"}));
    program.run_queued_drops();
    // Only one row is added, so the later drop did not pick up the waiting rows. The loop further
    // below confirms they stay untouched.
    ASSERT_EQ(program.window.batch_host().row_count(), kRows + 1);
    EXPECT_EQ(program.rows().back().cell(Cell::Status), word_texts(1).done_status);
    EXPECT_TRUE(probe.coloured(list.model()->index(kRows, status_column)));
    want_outputs.insert("later_800.jpg");
    EXPECT_EQ(names_in(output), want_outputs);
    // No folder with the English prefix was made beside the photos, even though the caption offers
    // images_003.
    for (const std::string& name : names_in(photos)) {
        EXPECT_FALSE(name.starts_with(word_texts(1).folder_prefix)) << "the switch made a folder " << name;
    }
    for (int i = converted; i < kRows; ++i) {
        EXPECT_EQ(program.rows()[i].cell(Cell::Status), word_texts(0).waiting_status)
            << "a later drop took row " << i;
    }
    program.list().selectRow(kRows);
    EXPECT_EQ(program.preview().picture_size(), QSize(300, 200));

    // Switching back brings the colour and the preview back to the first rows.
    program.press_language();
    EXPECT_TRUE(probe.coloured(list.model()->index(0, status_column)));
    EXPECT_FALSE(probe.coloured(list.model()->index(kRows, status_column)));
    program.list().selectRow(0);
    EXPECT_EQ(program.preview().picture_size(), QSize(2400, 1800));
}

// One session of options set through the controls before the window closes.
struct SettingsRound {
    const char* size;
    // A typed entry that is not accepted is stored as the given value. In the rounds below, both
    // "abc" and "-5" end up as "1024".
    const char* typed_custom_size;
    const char* stored_custom_size;
    const char* quality;
    const char* place;
    bool open_after;
    QPoint position;
};

struct FlagValue {
    const char* control;
    const char* section;
    const char* name;
};

// The stored names do not follow the control numbers: RadioButtonResSizeO is stored as Size4Sel,
// and RadioButtonResSize4 as Size6Sel.
const std::vector<FlagValue>& flag_values() {
    static const std::vector<FlagValue> flags{
        {"RadioButtonResSize1", "ImageSize", "Size1Sel"},
        {"RadioButtonResSize2", "ImageSize", "Size2Sel"},
        {"RadioButtonResSize3", "ImageSize", "Size3Sel"},
        {"RadioButtonResSizeO", "ImageSize", "Size4Sel"},
        {"RadioButtonResSizeU", "ImageSize", "Size5Sel"},
        {"RadioButtonResSize4", "ImageSize", "Size6Sel"},
        {"RadioButtonCompres1", "ImageCompression", "Compr1Sel"},
        {"RadioButtonCompres2", "ImageCompression", "Compr2Sel"},
        {"RadioButtonCompres3", "ImageCompression", "Compr3Sel"},
        {"RadioButtonDirCurrent", "DestinationDir", "Current"},
        {"RadioButtonDirPulpit", "DestinationDir", "Desktop"},
        {"CheckBoxOpenDir", "DestinationDir", "Open"},
    };
    return flags;
}

// The open-after box follows open_after. Every other control counts as checked only when it is one
// of the round's three choices, so exactly one option per group is checked.
bool checked_in(const SettingsRound& round, const std::string& control) {
    if (control == "CheckBoxOpenDir") return round.open_after;
    return control == round.size || control == round.quality || control == round.place;
}

void expect_round_shown(Program& program, const SettingsRound& round, const std::string& when) {
    for (const FlagValue& flag : flag_values()) {
        EXPECT_EQ(program.control<QAbstractButton>(flag.control).isChecked(), checked_in(round, flag.control))
            << flag.control << " " << when;
    }
    const std::string custom_size = program.control<QLineEdit>("EditResSize").text().toStdString();
    EXPECT_EQ(custom_size, round.stored_custom_size) << when;
    EXPECT_EQ(program.window.pos(), round.position)
        << when << ": have " << program.window.x() << "," << program.window.y() << ", want "
        << round.position.x() << "," << round.position.y();
}

TEST(SettingsStoreWindow, OptionsPositionAndCustomSizeSurviveARestartThroughTheFile) {
    PrivateHome home;
    const std::vector<SettingsRound> rounds{
        {"RadioButtonResSizeU", "1200", "1200", "RadioButtonCompres1", "RadioButtonDirCurrent", false,
         {200, 120}},
        {"RadioButtonResSize4", "abc", "1024", "RadioButtonCompres3", "RadioButtonDirPulpit", true, {37, 81}},
        {"RadioButtonResSizeO", "-5", "1024", "RadioButtonCompres2", "RadioButtonDirCurrent", false,
         {3, 260}},
    };
    // Each new Program reads the hive written by the previous round's close. Before show() it must
    // already display that round's options and position.
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        const SettingsRound& round = rounds[r];
        const std::string when = "in round " + std::to_string(r + 1);
        Program program;
        if (r > 0) {
            expect_round_shown(program, rounds[r - 1], "at the start of round " + std::to_string(r + 1));
        }
        program.show();

        program.select(round.size);
        auto& custom_size = program.control<QLineEdit>("EditResSize");
        custom_size.clear();
        // The box is cleared and then typed into key by key, so it receives the same input a user
        // would give.
        QTest::keyClicks(&custom_size, QString::fromLatin1(round.typed_custom_size));
        program.select(round.quality);
        program.select(round.place);
        auto& open_after = program.control<QAbstractButton>("CheckBoxOpenDir");
        // A click toggles the box, so it is clicked only when its state differs from the wanted
        // one.
        if (open_after.isChecked() != round.open_after) open_after.click();
        program.window.move(round.position);
        // Pending events are processed so the move takes effect before the position is checked.
        QCoreApplication::processEvents();
        ASSERT_EQ(program.window.pos(), round.position) << "the window did not move " << when;
        program.window.close();

        const HiveValues stored = hive_values(home.hive());
        for (const FlagValue& flag : flag_values()) {
            const std::string want = quoted(checked_in(round, flag.control) ? "1" : "0");
            EXPECT_EQ(stored_value(stored, flag.section, flag.name), want) << flag.name << " " << when;
        }
        EXPECT_EQ(stored_value(stored, "ImageSize", "UserDefined"), quoted(round.stored_custom_size)) << when;
        EXPECT_EQ(stored_value(stored, "WindowPosition", "Left"), dword_text(round.position.x())) << when;
        EXPECT_EQ(stored_value(stored, "WindowPosition", "Top"), dword_text(round.position.y())) << when;
        // The language was never pressed, so the flag stored at each close is 0.
        EXPECT_EQ(stored_value(stored, "Settings", "Language"), dword_text(0)) << when;
        // HasFailure covers every failure so far in this test. Once a round fails, the hive is
        // printed again after each later round.
        if (HasFailure()) ADD_FAILURE() << "the store holds:\n" << read_text(home.hive());
    }
    // This window is never shown. It only proves that the last round's values load at
    // construction.
    Program last;
    expect_round_shown(last, rounds.back(), "after the last round");
}

TEST(SettingsStoreWindow, AMaximisedCloseLeavesTheStoredPositionAsItWas) {
    PrivateHome home;
    // Left is stored as a dword (0x64, so 100) and Top as the string "70". Both forms are read as
    // numbers, giving the position (100, 70).
    home.write_hive(
        "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\WindowPosition]\r\n"
        "\"Left\"=dword:00000064\r\n\"Top\"=\"70\"\r\n");
    {
        // The braces end this Program before the hive is read and the next one is built.
        Program program;
        EXPECT_EQ(program.window.pos(), QPoint(100, 70));
        program.show();
        program.window.showMaximized();
        QCoreApplication::processEvents();
        if (!program.window.isMaximized()) GTEST_SKIP() << "this platform does not maximise windows";
        program.window.close();
    }
    const HiveValues stored = hive_values(home.hive());
    // The hive held no ImageSize section before, so Size2Sel being "1" shows the maximised close
    // still wrote the options.
    EXPECT_EQ(stored_value(stored, "ImageSize", "Size2Sel"), quoted("1")) << "the close saved nothing";
    EXPECT_EQ(stored_value(stored, "WindowPosition", "Left"), "dword:00000064");
    // The position values keep their earlier forms, the dword and the quoted string, so the
    // maximised close did not rewrite them.
    EXPECT_EQ(stored_value(stored, "WindowPosition", "Top"), quoted("70"));
    Program next;
    EXPECT_EQ(next.window.pos(), QPoint(100, 70));
}

}  // namespace
}  // namespace vardelo
