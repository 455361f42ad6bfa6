// The main window driven as a user drives it: drops, shortcuts, the list's
// colours, the preview, start-up from stored settings and errors in handlers.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Unit1.h"
#include "private_home.h"
#include "program_windows.h"
#include "UnitHelp.h"
#include "UnitOProgramie.h"
#include "batch/host.h"
#include "ui/application.h"
#include "ui/dropped_paths.h"
#include "ui/fitted_labels.h"
#include "ui/preview_view.h"
#include "ui/status_colours.h"

namespace vardelo {
namespace {

namespace fs = std::filesystem;
using ui_testing::names_in;
using ui_testing::PrivateHome;
using ui_testing::Program;
using ui_testing::read_text;
using ui_testing::write_text;

// Folder of sample images; tests that need real images skip when it is absent.
const fs::path kSamples = fs::path(VARDELO_TESTDATA_DIR) / "libjpeg";

// Expands to a bare if whose GTEST_SKIP returns from the test body, so it must stand first in the
// body; the trailing << message attaches to the skip.
#define SKIP_WITHOUT_SAMPLES()                                                                   \
    if (!fs::is_directory(kSamples)) GTEST_SKIP() << "test images not found in " << kSamples


// Records what the exception display would show, for as long as it lives.
class DisplayRecorder {
public:
    // The lambda captures this, so the recorder must outlive every error box raised while it
    // exists.
    DisplayRecorder() {
        application().set_exception_display([this](const QString& message) { messages.push_back(message); });
    }
    // Reinstalls the same failing display that main sets up, not whatever was installed before, so
    // an error box after the recorder is gone still fails the test.
    ~DisplayRecorder() {
        application().set_exception_display([](const QString& message) {
            ADD_FAILURE() << "unexpected error box: \"" << message.toStdString() << "\"";
        });
    }
    // Copying is refused because the installed lambda points at this object; a copy would collect
    // nothing.
    DisplayRecorder(const DisplayRecorder&) = delete;
    DisplayRecorder& operator=(const DisplayRecorder&) = delete;

    std::vector<QString> messages;

private:
    // Dereferences without a check, relying on main having created the Application before any test
    // runs.
    static Application& application() { return *qobject_cast<Application*>(QCoreApplication::instance()); }
};

// Creates parent folders first. copy_file with default options throws if the target already
// exists, so each destination may be used once per test. The permissions are then set to owner
// read and write, so the copy can be changed or removed whatever mode the sample had.
void copy_sample(const std::string& name, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(kSamples / name, to);
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
}

// The counter signals its state through the WindowText colour, which the tests compare against
// fixed colours or the window's palette.
QColor text_colour(const QWidget& widget) { return widget.palette().color(QPalette::WindowText); }

// One drop of a file, a folder holding an image and a text file, and a loose text file; output
// goes beside the sources and the output folder is opened once.
TEST(MainWindowDrop, TakesInFilesFoldersAndOthersConvertsBesideThemAndOpensTheFolder) {
    SKIP_WITHOUT_SAMPLES();
    PrivateHome home;
    const fs::path photos = home.path() / "photos";
    copy_sample("testorig.jpg", photos / "testorig.jpg");
    copy_sample("shira_bird8.bmp", photos / "album" / "shira_bird8.bmp");
    write_text(photos / "album" / "notes.txt", "not an image");
    write_text(photos / "readme.txt", "not an image either");

    Program program;
    program.show();
    // Choosing the current-folder option makes the output folder land inside photos.
    program.window.set_checked(OptionControl::DirCurrent, true);
    auto& counter = program.control<QLabel>("LabelCount");
    auto& progress = program.control<QProgressBar>("ProgressBar");

    ASSERT_TRUE(program.drop({photos / "testorig.jpg", photos / "album", photos / "readme.txt"}));
    // Right after the drop no row exists yet, which shows that the work is deferred until
    // run_queued_drops.
    EXPECT_EQ(program.window.batch_host().row_count(), 0) << "the batch ran inside the drag-and-drop exchange";

    // Runs while the intake pass lets the event loop run after the first path.
    QString counter_during;
    QColor colour_during;
    // Queued, so the lambda runs only when the intake pass next lets events through, which it does
    // after the first path; it captures the counter as the user sees it mid-intake.
    QMetaObject::invokeMethod(
        &program.window,
        [&] {
            counter_during = counter.text();
            colour_during = text_colour(counter);
        },
        Qt::QueuedConnection);
    program.run_queued_drops();

    EXPECT_EQ(counter_during, "0");
    // During intake the counter reads "0" in blue.
    EXPECT_EQ(colour_during, QColor(0, 0, 255));

    // Five rows: three dropped paths plus the two files found inside album.
    const std::vector<std::pair<std::string, std::string>> want_statuses{
        {"testorig.jpg", "Gotowe"}, {"album", "Katalog"},     {"shira_bird8.bmp", "Gotowe"},
        {"notes.txt", "Ignoruj"},   {"readme.txt", "Ignoruj"},
    };
    // Only the first, second and last row positions are fixed here; the rows inside album are
    // matched by name, whatever their order.
    ASSERT_EQ(program.rows().size(), want_statuses.size());
    EXPECT_EQ(program.rows().front().caption, "testorig.jpg");
    EXPECT_EQ(program.rows()[1].caption, "album");
    EXPECT_EQ(program.rows().back().caption, "readme.txt");
    for (const auto& [caption, status] : want_statuses) {
        const auto row = program.row_named(caption);
        ASSERT_TRUE(row) << "no row " << caption;
        EXPECT_EQ(row->cell(Cell::Status), status) << caption;
    }
    const FileRow jpeg = *program.row_named("testorig.jpg");
    // These are the sample image's own pixel dimensions.
    EXPECT_EQ(jpeg.cell(Cell::Width), "227");
    EXPECT_EQ(jpeg.cell(Cell::Height), "149");
    EXPECT_EQ(jpeg.cell(Cell::Path), (photos / "testorig.jpg").string());
    // A converted row gets a real result size instead of the "?" placeholder.
    EXPECT_NE(jpeg.cell(Cell::ResultSize), "?");

    // After the batch the counter shows done/total and returns to the palette's normal text
    // colour.
    EXPECT_EQ(counter.text(), "5/5");
    EXPECT_EQ(text_colour(counter), program.window.palette().color(QPalette::WindowText));
    // The progress maximum is one less than the number of rows in the batch: 5 rows give 4 here, 2
    // rows give 1 below.
    EXPECT_EQ(progress.maximum(), 4);
    EXPECT_EQ(progress.value(), 4);
    // next_row_index points just past the last processed row.
    EXPECT_EQ(program.window.run_values().next_row_index, 5);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor was left on";

    // The first free output name under photos is zdjecia_000; only the two images produce
    // "_800.jpg" files, the text files produce none.
    const fs::path output = photos / "zdjecia_000";
    EXPECT_EQ(program.window.run_values().output_folder, output.string());
    EXPECT_EQ(names_in(output), (std::set<std::string>{"testorig_800.jpg", "shira_bird8_800.jpg"}));
    // opened records each call to the folder opener; one batch opens the output folder once.
    EXPECT_EQ(program.opened, std::vector<std::string>{output.string()});
    // The current-folder radio caption now names the chosen output folder relative to the sources.
    EXPECT_EQ(program.control<QAbstractButton>("RadioButtonDirCurrent").text(), "./zdjecia_000");

    // A second drop passes only its own rows.
    const std::vector<FileRow> first_rows = program.rows();
    copy_sample("testimgint.jpg", photos / "more" / "testimgint.jpg");
    copy_sample("vgl_6548_0026a.bmp", photos / "more" / "vgl_6548_0026a.bmp");
    ASSERT_TRUE(program.drop({photos / "more" / "testimgint.jpg", photos / "more" / "vgl_6548_0026a.bmp"}));
    program.run_queued_drops();

    const std::vector<FileRow> all_rows = program.rows();
    ASSERT_EQ(all_rows.size(), 7u);
    EXPECT_EQ(std::vector<FileRow>(all_rows.begin(), all_rows.begin() + 5), first_rows);
    EXPECT_EQ(all_rows[5].cell(Cell::Status), "Gotowe");
    EXPECT_EQ(all_rows[6].cell(Cell::Status), "Gotowe");
    // The counter and progress bar count only the second drop's two rows.
    EXPECT_EQ(counter.text(), "2/2");
    EXPECT_EQ(progress.maximum(), 1);
    EXPECT_EQ(progress.value(), 1);
    // Both new results go into the same zdjecia_000 folder, making four files, and the folder is
    // opened a second time.
    EXPECT_EQ(names_in(output).size(), 4u);
    EXPECT_EQ(program.opened.size(), 2u);
}

// Only local file URLs with a copy action are taken in.
TEST(MainWindowDrop, RefusesWhatIsNotALocalFileAndNeverAcceptsAMove) {
    PrivateHome home;
    write_text(home.path() / "a.txt", "x");
    Program program;
    program.show();

    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/a.jpg"))});
    // A drag carrying only a remote https URL must be refused already at drag-enter.
    QDragEnterEvent remote_enter(QPoint(10, 10), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&program.window, &remote_enter);
    EXPECT_FALSE(remote_enter.isAccepted());

    // A move would let the source delete the files after the drop, so drop reports refusal;
    // running the queue afterwards proves nothing was queued.
    EXPECT_FALSE(program.drop({home.path() / "a.txt"}, Qt::MoveAction)) << "a move could delete the source";
    program.run_queued_drops();
    EXPECT_EQ(program.window.batch_host().row_count(), 0);
}

// Raw text/uri-list bytes and the local paths expected from them, in order.
struct UriListCase {
    const char* uri_list;
    std::vector<std::string> want;
};

class DroppedPaths : public testing::TestWithParam<UriListCase> {};

TEST_P(DroppedPaths, AreTheExactBytesOfLocalNamesInOrder) {
    QMimeData data;
    // setData passes the raw bytes, so the parser sees the exact CRLFs, comment lines and escapes.
    data.setData(QStringLiteral("text/uri-list"), GetParam().uri_list);
    EXPECT_EQ(dropped_local_paths(data), GetParam().want) << "uri list: " << GetParam().uri_list;
}

// Cases: two entries kept in order; percent escapes decoded to raw bytes; "%E9" yields one byte,
// not re-encoded; "#" comment lines skipped and a localhost host accepted; a foreign host and an
// http URL dropped; a last line without a newline still counted.
INSTANTIATE_TEST_SUITE_P(
    UriLists, DroppedPaths,
    testing::Values(
        UriListCase{"file:///home/a/b.jpg\r\nfile:///home/a/c.bmp\r\n", {"/home/a/b.jpg", "/home/a/c.bmp"}},
        UriListCase{"file:///tmp/my%20photo%20%C5%BC%C3%B3%C5%82w.jpg\r\n", {"/tmp/my photo \xC5\xBC\xC3\xB3\xC5\x82w.jpg"}},
        UriListCase{"file:///tmp/caf%E9.jpg\r\n", {"/tmp/caf\xE9.jpg"}},
        UriListCase{"# a comment\r\nfile://localhost/tmp/x.jpg\r\n", {"/tmp/x.jpg"}},
        UriListCase{"file://elsewhere.example/tmp/x.jpg\r\nhttp://example.org/y.jpg\r\nfile:///z\r\n", {"/z"}},
        UriListCase{"file:///tmp/no-final-newline.jpg", {"/tmp/no-final-newline.jpg"}}),
    [](const auto& info) {
        // The list's letters and digits, each other run of bytes as one "_".
        std::string name = std::to_string(info.index) + "_";
        for (const char c : std::string(info.param.uri_list)) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (plain) {
                name += c;
            } else if (name.back() != '_') {
                name += '_';
            }
        }
        // Long lists are cut to 48 characters; because runs collapse, at most one trailing "_" can
        // remain and is removed.
        if (name.size() > 48) name.resize(48);
        if (name.back() == '_') name.pop_back();
        return name;
    });

// widen_first resizes the window before the first drop.
struct LayoutCase {
    const char* name;
    bool widen_first;
};

class MainWindowLayout : public testing::TestWithParam<LayoutCase> {};

// The window switches to the expanded layout on its first row only if it still has its minimum
// design width.
TEST_P(MainWindowLayout, SwitchesOnlyFromTheMinimumWidth) {
    PrivateHome home;
    write_text(home.path() / "a.txt", "x");
    Program program;
    program.show();
    auto& panel = program.control<QWidget>("PanelInstrukcja");
    auto& close_button = program.control<QPushButton>("ButtonClose");
    auto& list = program.list();

    // The compact layout: the panel at its design place covers the list.
    EXPECT_EQ(program.window.size(), QSize(306, 352));
    // In the compact layout the instruction panel sits over the list and the close button is
    // hidden.
    EXPECT_EQ(panel.geometry(), QRect(5, 195, 297, 146));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(close_button.isVisible());
    EXPECT_TRUE(panel.geometry().contains(list.geometry().topLeft()));

    if (GetParam().widen_first) {
        program.window.resize(400, 352);
        QCoreApplication::processEvents();
    }
    // A text file still adds one row, which is enough to trigger the layout switch.
    ASSERT_TRUE(program.drop({home.path() / "a.txt"}));
    program.run_queued_drops();
    ASSERT_EQ(program.window.batch_host().row_count(), 1);

    // A window the user has already widened keeps its width and compact layout.
    if (GetParam().widen_first) {
        EXPECT_EQ(program.window.size(), QSize(400, 352));
        EXPECT_TRUE(panel.isVisible());
        EXPECT_FALSE(close_button.isVisible());
        // The panel follows all four edges once the window was created.
        EXPECT_EQ(panel.geometry(), QRect(5, 195, 297 + 94, 146));
        return;
    }
    // Otherwise the first row expands the window to 461x423, hides the panel and shows the close
    // button.
    EXPECT_EQ(program.window.size(), QSize(461, 423));
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(close_button.isVisible());
    EXPECT_EQ(close_button.geometry(), QRect(307, 158, 141, 33));
    EXPECT_EQ(list.geometry(), QRect(5, 195, 451, 200));
    EXPECT_EQ(program.control<QWidget>("ImagePreview").geometry(), QRect(308, 11, 139, 139));
    EXPECT_EQ(program.control<QWidget>("Bevel1").geometry(), QRect(307, 10, 141, 141));
    EXPECT_EQ(program.control<QWidget>("LabelCount").geometry(), QRect(5, 398, 56, 13));
    EXPECT_EQ(program.control<QWidget>("ProgressBar").geometry(), QRect(65, 400, 391, 10));
    // The first column takes the viewport width minus 330 pixels left for the other columns.
    EXPECT_EQ(list.columnWidth(0), list.viewport()->width() - 330);
}

INSTANTIATE_TEST_SUITE_P(Widths, MainWindowLayout,
                         testing::Values(LayoutCase{"compact", false}, LayoutCase{"widened", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter says whether the window is switched to the expanded layout first.
class MainWindowKeys : public testing::TestWithParam<bool> {};

TEST_P(MainWindowKeys, F1OpensHelpAndEscClosesInEitherLayout) {
    PrivateHome home;
    Program program;
    program.show();
    if (GetParam()) program.window.batch_host().show_expanded_layout();
    ASSERT_EQ(program.control<QPushButton>("ButtonClose").isVisible(), GetParam());

    QWidget* modal_seen = nullptr;
    // keyClick blocks inside the Help dialog's modal loop; this zero-delay timer runs inside that
    // loop, records the modal widget and rejects it, so keyClick can return.
    QTimer::singleShot(0, [&] {
        modal_seen = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QDialog*>(modal_seen)) dialog->reject();
    });
    QTest::keyClick(&program.window, Qt::Key_F1);
    EXPECT_EQ(modal_seen, &program.help) << "F1 did not open the Help dialog modally";
    EXPECT_TRUE(program.window.isVisible());

    // As after any dialog, the main window is active again before the next key.
    program.window.activateWindow();
    // Waits up to 100 x 10 ms for activation, because keyboard events go to the active window.
    for (int i = 0; i < 100 && QApplication::activeWindow() != &program.window; ++i) QTest::qWait(10);
    ASSERT_EQ(QApplication::activeWindow(), &program.window);
    QTest::keyClick(&program.window, Qt::Key_Escape);
    EXPECT_FALSE(program.window.isVisible()) << "Esc did not close the window";
    // Closing must write the settings store; its text form holds a "Size2Sel"="1" line.
    EXPECT_NE(read_text(home.hive()).find("\"Size2Sel\"=\"1\""), std::string::npos)
        << "closing did not save the settings; the store holds:\n" << read_text(home.hive());
}

INSTANTIATE_TEST_SUITE_P(Layouts, MainWindowKeys, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "expanded" : "compact"); });

// Lets a test ask the list's delegate how it would draw a cell.
class DelegateProbe : public StatusColourDelegate {
public:
    using StatusColourDelegate::StatusColourDelegate;
    QStyleOptionViewItem option_for(const QModelIndex& index) const {
        QStyleOptionViewItem option;
        initStyleOption(&option, index);
        return option;
    }
};

// Status colours follow the current language, so a status word in the other language is left
// uncoloured.
TEST(MainWindowColours, EveryCellButTheNameShowsTheStatusOfTheCurrentLanguage) {
    PrivateHome home;
    Program program;
    program.show();
    program.window.batch_host().show_expanded_layout();

    const QColor silver(192, 192, 192), yellow(255, 255, 0), lime(0, 255, 0), red(255, 0, 0);
    struct Case {
        std::string status;
        std::optional<QColor> in_polish;
        std::optional<QColor> in_english;
    };
    // Each status has a colour in at most one language; "Czeka" has none in either.
    const std::vector<Case> cases{
        {"Katalog", silver, std::nullopt}, {"Ignoruj", yellow, std::nullopt}, {"Czeka", std::nullopt, std::nullopt},
        {"Gotowe", lime, std::nullopt},    {"Błąd", red, std::nullopt},       {"Done", std::nullopt, lime},
        {"Folder", std::nullopt, silver},  {"Error", std::nullopt, red},
    };
    for (const Case& c : cases) {
        FileRow row;
        row.caption = "row.jpg";
        // Every cell is filled so that each visible column draws a colour to sample.
        for (std::string& cell : row.cells) cell = "1";
        row.cell(Cell::Status) = c.status;
        program.window.batch_host().append_row(row);
    }
    QTableWidget& list = program.list();
    // With no selection or current cell, no highlight changes the sampled pixels.
    list.clearSelection();
    list.setCurrentIndex(QModelIndex());
    const QColor own_background = list.palette().color(QPalette::Base);
    const DelegateProbe probe(program.window.words(), nullptr);

    // The first pass checks Polish; the button is clicked once before the English pass.
    for (const bool english : {false, true}) {
        if (english) program.control<QPushButton>("ButtonLang").click();
        QCoreApplication::processEvents();
        // What the window shows, not a fresh rendering: a switch must repaint the list.
        const QImage shown = program.window.screen()->grabWindow(program.window.winId()).toImage();
        for (int r = 0; r < static_cast<int>(cases.size()); ++r) {
            for (int column = 0; column <= 8; ++column) {
                if (list.isColumnHidden(column)) continue;
                const QModelIndex index = list.model()->index(r, column);
                // Sampling 2 pixels inside the cell's top-left corner avoids the grid lines; mapTo
                // turns viewport coordinates into the window coordinates of the grab.
                const QPoint inside =
                    list.viewport()->mapTo(&program.window, list.visualRect(index).topLeft() + QPoint(2, 2));
                const std::optional<QColor>& status_colour = english ? cases[r].in_english : cases[r].in_polish;
                // The name column keeps the list's own background whatever the status.
                const QColor want = column == 0 ? own_background : status_colour.value_or(own_background);
                EXPECT_EQ(shown.pixelColor(inside), want)
                    << (english ? "English" : "Polish") << ", status " << cases[r].status << ", column " << column
                    << ": have " << shown.pixelColor(inside).name().toStdString() << ", want "
                    << want.name().toStdString();
                if (column > 0) {
                    // In the status columns the delegate always draws black text.
                    EXPECT_EQ(probe.option_for(index).palette.color(QPalette::Text), QColor(Qt::black))
                        << "status " << cases[r].status << ", column " << column;
                }
            }
        }
    }
}

// Only waiting and done rows of the current language show their source; a missing or unreadable
// source leaves the previous picture.
TEST(MainWindowPreview, ShowsTheSourceOfWaitingAndDoneRowsOnly) {
    SKIP_WITHOUT_SAMPLES();
    PrivateHome home;
    const fs::path sources = home.path() / "sources";
    // Extensions in upper, mixed and alternate spellings are meant to be recognised as images too.
    copy_sample("testorig.jpg", sources / "done.jpg");
    copy_sample("shira_bird8.bmp", sources / "BIRD.BMP");
    copy_sample("vgl_6548_0026a.bmp", sources / "wide.Bmp");
    copy_sample("testorig.jpg", sources / "lower.jpeg");
    write_text(sources / "other.txt", "x");
    Program program;
    program.show();
    program.window.batch_host().show_expanded_layout();

    const auto add = [&](const std::string& status, const fs::path& path) {
        FileRow row;
        row.caption = path.filename().string();
        row.cell(Cell::Status) = status;
        row.cell(Cell::Path) = path.string();
        program.window.batch_host().append_row(row);
    };
    add("Gotowe", sources / "done.jpg");         // 0
    add("Czeka", sources / "BIRD.BMP");          // 1
    add("Katalog", sources);                     // 2
    add("Czeka", sources / "lower.jpeg");        // 3
    add("Ignoruj", sources / "other.txt");       // 4
    add("Błąd", sources / "done.jpg");           // 5
    add("Czeka", sources / "gone.jpg");          // 6
    add("Done", sources / "done.jpg");           // 7: a word of the other language
    add("Gotowe", sources / "other.txt");        // 8
    add("Czeka", sources / "wide.Bmp");          // 9

    const QSize none(0, 0);
    const QSize jpeg(227, 149), bird(192, 144), wide(128, 95);
    struct Step {
        int select;  // -1 clears the selection
        QSize want;
    };
    // Trace: row 6's file is missing, so bird stays; folder, ignored, error and foreign-language
    // rows show nothing; clearing the selection keeps wide; row 8 is "done" but a text file, so
    // wide stays.
    const std::vector<Step> steps{
        {1, bird}, {6, bird}, {3, jpeg}, {2, none}, {0, jpeg}, {4, none}, {9, wide}, {-1, wide},
        {8, wide}, {5, none}, {1, bird}, {7, none}, {0, jpeg},
    };
    for (const Step& step : steps) {
        if (step.select < 0) {
            program.list().clearSelection();
        } else {
            program.list().selectRow(step.select);
        }
        EXPECT_EQ(program.preview().picture_size(), step.want)
            << "after selecting row " << step.select << ": have " << program.preview().picture_size().width()
            << "x" << program.preview().picture_size().height();
    }
}

// The sample stores its pixels turned; list, conversion and preview must use the upright size.
TEST(MainWindowPreview, APhotoStoredOnItsSideIsListedAndShownUpright) {
    const fs::path sample = fs::path(VARDELO_TESTDATA_DIR) / "jpeg-odd" / "orientation" / "Landscape_6.jpg";
    if (!fs::exists(sample)) GTEST_SKIP() << "test image not found: " << sample;
    PrivateHome home;
    const fs::path photo = home.path() / "photos" / "turned.jpg";
    fs::create_directories(photo.parent_path());
    fs::copy_file(sample, photo);
    Program program;
    program.show();
    program.window.set_checked(OptionControl::DirCurrent, true);
    ASSERT_TRUE(program.drop({photo}));
    program.run_queued_drops();

    const auto row = program.row_named("turned.jpg");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->cell(Cell::Status), "Gotowe");
    EXPECT_EQ(row->cell(Cell::Width), "1800");
    EXPECT_EQ(row->cell(Cell::Height), "1200");
    EXPECT_EQ(row->cell(Cell::TargetWidth), "800");
    // Scaling 1800x1200 to width 800 gives 1200 * 800 / 1800 = 533.3, shown as 533.
    EXPECT_EQ(row->cell(Cell::TargetHeight), "533");
    // After the batch the preview holds the converted copy.
    EXPECT_EQ(program.preview().picture_size(), QSize(800, 533)) << "the converted copy is not upright";
    // Clearing first makes selecting row 0 a change even if it was already selected.
    program.list().clearSelection();
    program.list().selectRow(0);
    EXPECT_EQ(program.preview().picture_size(), QSize(1800, 1200)) << "the selected source is not upright";
}

struct FitCase {
    QSize picture;
    QSize box;
    QRect want;
};

class PreviewFit : public testing::TestWithParam<FitCase> {};

TEST_P(PreviewFit, KeepsTheAspectEnlargesAndCentres) {
    // fitted_rect scales the picture to the box keeping its aspect, enlarging small pictures, and
    // centres it.
    const QRect have = PreviewView::fitted_rect(GetParam().picture, GetParam().box);
    EXPECT_EQ(have, GetParam().want) << "have " << have.x() << "," << have.y() << " " << have.width() << "x"
                                     << have.height();
}

// 192x144 in 139x139: the height becomes 144 * 139 / 192 = 104.25, so 104, and y = (139 - 104) / 2
// = 17. 20x10 gives 139x69 at y 35; 100x200 gives 69x139 at x 35. A zero-width box gives an empty
// rect.
INSTANTIATE_TEST_SUITE_P(Sizes, PreviewFit,
                         testing::Values(FitCase{{192, 144}, {139, 139}, {0, 17, 139, 104}},
                                         FitCase{{20, 10}, {139, 139}, {0, 35, 139, 69}},
                                         FitCase{{100, 200}, {139, 139}, {35, 0, 69, 139}},
                                         FitCase{{139, 139}, {139, 139}, {0, 0, 139, 139}},
                                         FitCase{{50, 50}, {0, 139}, {}}),
                         [](const auto& info) {
                             // Names read, for example, "192x144_in_139x139".
                             const auto size = [](QSize s) {
                                 return std::to_string(s.width()) + "x" + std::to_string(s.height());
                             };
                             return size(info.param.picture) + "_in_" + size(info.param.box);
                         });

TEST(MainWindowPreview, PaintsThePictureCentredOnTheBox) {
    PreviewView view;
    view.resize(139, 139);
    Bitmap red = Bitmap::blank(20, 10, Bitmap::Format::Rgb24);
    // Sets the first byte of each 3-byte pixel, leaving the other two at blank.
    for (std::size_t i = 0; i < red.pixels.size(); i += 3) red.pixels[i] = 255;
    view.set_bitmap(std::move(red));
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.pixelColor(69, 69), QColor(255, 0, 0));
    // The 20x10 picture fills 0,35 139x69 (see the fit cases), so (1, 36) lies inside it and (69,
    // 2) lies above it.
    EXPECT_EQ(shown.pixelColor(1, 36), QColor(255, 0, 0)) << "a small picture is enlarged to the box's width";
    EXPECT_NE(shown.pixelColor(69, 2), QColor(255, 0, 0)) << "the picture is not centred vertically";
}

// raise throws from the folder opener; want_message is what the display must receive.
struct ThrowCase {
    const char* name;
    std::function<void()> raise;
    QString want_message;
};

class MainWindowErrors : public testing::TestWithParam<ThrowCase> {};

TEST_P(MainWindowErrors, AnExceptionInAHandlerReachesTheDisplayAndTheProgramGoesOn) {
    PrivateHome home;
    write_text(home.path() / "a.txt", "x");
    DisplayRecorder display;
    Program program;
    program.show();
    // The opener runs after the batch, so the exception leaves a handler while the batch's rows
    // already exist.
    program.window.set_folder_opener([&](const std::string&) { GetParam().raise(); });

    ASSERT_TRUE(program.drop({home.path() / "a.txt"}));
    program.run_queued_drops();

    // Exactly one error box, the window still open, the row kept and the busy cursor cleared.
    EXPECT_EQ(display.messages, std::vector<QString>{GetParam().want_message});
    EXPECT_TRUE(program.window.isVisible());
    EXPECT_EQ(program.window.batch_host().row_count(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The window still works: the next drop runs normally.
    program.window.set_folder_opener([](const std::string&) {});
    ASSERT_TRUE(program.drop({home.path() / "a.txt"}));
    program.run_queued_drops();
    EXPECT_EQ(program.window.batch_host().row_count(), 2);
    EXPECT_EQ(display.messages.size(), 1u);
}

// A standard exception shows its what() text; any other thrown value gives an empty message.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MainWindowErrors,
    testing::Values(ThrowCase{"standard", [] { throw std::runtime_error("no file manager"); }, "no file manager"},
                    ThrowCase{"other", [] { throw 42; }, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// Closing mid-batch saves the settings at once, yet the batch finishes all rows and then the
// program ends.
TEST(MainWindowClose, DuringABatchSavesAtOnceAndEndsWhenTheDropReturns) {
    SKIP_WITHOUT_SAMPLES();
    PrivateHome home;
    std::vector<fs::path> photos;
    for (int i = 0; i < 4; ++i) {
        photos.push_back(home.path() / "in" / ("p" + std::to_string(i) + ".jpg"));
        copy_sample("testorig.jpg", photos.back());
    }
    Program program;
    program.show();

    bool saved_at_close = false;
    // The store counts as saved once it holds any "Size2Sel" entry.
    const auto saved = [&] { return read_text(home.hive()).find("\"Size2Sel\"") != std::string::npos; };
    int done_at_close = -1;
    // The drop starts from the event loop started by exec below, not before it.
    QTimer::singleShot(0, &program.window, [&] { ASSERT_TRUE(program.drop(photos)); });
    // Reached from the batch's own message processing, after the drop started.
    QTimer::singleShot(0, &program.window, [&] {
        QTimer::singleShot(0, &program.window, [&] {
            done_at_close = program.window.run_values().next_row_index;
            program.window.close();
            saved_at_close = saved();
        });
    });
    // Only a program that never ends meets this.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    watchdog.start(120000);

    // Needed so the close ends exec; it is reset afterwards because the other tests rely on it
    // being off.
    QApplication::setQuitOnLastWindowClosed(true);
    const int exit_code = QCoreApplication::exec();
    QApplication::setQuitOnLastWindowClosed(false);

    EXPECT_EQ(exit_code, 0) << "the program did not end after the close";
    EXPECT_TRUE(saved_at_close) << "the settings were not saved when the window closed";
    EXPECT_GE(done_at_close, 0);
    // A value below 4 shows that not every row was done when the window closed.
    EXPECT_LT(done_at_close, 4) << "the close did not come during the batch";
    ASSERT_EQ(program.window.batch_host().row_count(), 4);
    // All four rows still finish after the close.
    for (const FileRow& row : program.rows()) EXPECT_EQ(row.cell(Cell::Status), "Gotowe") << row.caption;
}

TEST(MainWindowTexts, FixedSizeLabelsShowTheirWholeTextInBothLanguages) {
    PrivateHome home;
    Program program;
    program.show();
    // Two passes, one per language; the language button is clicked after each pass.
    for (int language = 0; language < 2; ++language) {
        for (const char* name : {"LabelQualInfo", "LabelUG1", "LabelUG2", "LabelUG3", "LabelUG4"}) {
            const auto& label = program.control<QLabel>(name);
            // Each fixed-size label must show its whole text in its current font, which must not
            // drop below 6 points.
            EXPECT_TRUE(label_text_fits(label, label.font()))
                << name << " is clipped in " << label.font().pointSizeF() << " points: \""
                << label.text().toStdString() << "\"";
            EXPECT_GE(label.font().pointSizeF(), 6.0) << name;
        }
        program.control<QPushButton>("ButtonLang").click();
    }
}

struct StartCase {
    const char* name;
    std::string hive;  // "" for a first start
    std::vector<std::string> desktop_folders;
    const char* want_language_button;
    const char* want_desktop_caption;
    std::vector<QString> want_errors;
};

class MainWindowStart : public testing::TestWithParam<StartCase> {};

TEST_P(MainWindowStart, PlacesTheWindowThenCompactsItAndNumbersTheDesktopOption) {
    PrivateHome home;
    // An empty hive leaves the store unwritten, which is a first start.
    if (!GetParam().hive.empty()) home.write_hive(GetParam().hive);
    // Existing Desktop folders make the desktop option name the next free number.
    for (const std::string& folder : GetParam().desktop_folders) fs::create_directory(home.desktop() / folder);
    DisplayRecorder display;

    Program program;
    // The start place and compact size hold in every case, including the one whose stored position
    // is off screen.
    EXPECT_EQ(program.window.pos(), QPoint(10, 50));
    EXPECT_EQ(program.window.size(), QSize(306, 352));
    EXPECT_EQ(program.window.minimumSize(), QSize(306, 337));
    EXPECT_TRUE(program.window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(program.window.windowTitle(), "Vardelo v1.4");
    program.show();
    EXPECT_EQ(program.control<QPushButton>("ButtonLang").text().toStdString(), GetParam().want_language_button);
    EXPECT_EQ(program.control<QAbstractButton>("RadioButtonDirPulpit").text().toStdString(),
              GetParam().want_desktop_caption);
    // The close button caption stays Polish even when English is stored.
    EXPECT_EQ(program.control<QPushButton>("ButtonClose").text(), "Zamknij");
    EXPECT_EQ(display.messages, GetParam().want_errors);
}

// A first start shows Polish and numbers past three existing folders; stored language 2 shows
// English, and the Polish folder does not take the English number; a value of the wrong type
// raises one error box and the defaults apply.
INSTANTIATE_TEST_SUITE_P(
    Stores, MainWindowStart,
    testing::Values(
        StartCase{"first_start", "", {"zdjecia_000", "zdjecia_001", "zdjecia_002"}, "ENG", "PULPIT/ zdjecia_003", {}},
        StartCase{"english_off_screen",
                  "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\WindowPosition]\r\n"
                  "\"Left\"=dword:00007530\r\n\"Top\"=dword:00007530\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\Settings]\r\n\"Language\"=dword:00000002\r\n",
                  {"zdjecia_000"},
                  "PL",
                  "DESKTOP/ images_000",
                  {}},
        StartCase{"unreadable_value",
                  "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\ImageSize]\r\n"
                  "\"Size1Sel\"=hex(2):31,00\r\n",
                  {"zdjecia_000"},
                  "ENG",
                  "PULPIT/ zdjecia_001",
                  {"Invalid data type for 'Size1Sel'"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vardelo
