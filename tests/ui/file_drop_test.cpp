// Drops of files onto any part of the main window, with every action a file
// manager may offer, as Qt delivers them.

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "private_home.h"
#include "program_windows.h"
#include "ui/file_drop.h"

namespace vardelo {
namespace {

namespace fs = std::filesystem;
using ui_testing::PrivateHome;
using ui_testing::Program;
using ui_testing::write_text;

// One offer of drop actions and the action file_drop_action must choose for it, where nullopt
// means the drop is refused.
struct ActionCase {
    Qt::DropActions offered;
    std::optional<Qt::DropAction> want;
};

class FileDropAction : public testing::TestWithParam<ActionCase> {};

TEST_P(FileDropAction, CopiesWhenItCanLinksOtherwiseAndNeverMoves) {
    // The offer is printed as its bit mask, so a failing case shows which combination of actions
    // was offered.
    EXPECT_EQ(file_drop_action(GetParam().offered), GetParam().want) << "offered " << GetParam().offered.toInt();
}

// Across these cases copy wins over link, and link wins when copy is absent. Move is never chosen:
// it is refused when offered alone or as a target move, and passed over when copy or link is
// offered with it.
INSTANTIATE_TEST_SUITE_P(
    Offers, FileDropAction,
    testing::Values(ActionCase{Qt::CopyAction, Qt::CopyAction}, ActionCase{Qt::LinkAction, Qt::LinkAction},
                    ActionCase{Qt::MoveAction, std::nullopt}, ActionCase{Qt::IgnoreAction, std::nullopt},
                    ActionCase{Qt::CopyAction | Qt::MoveAction, Qt::CopyAction},
                    ActionCase{Qt::MoveAction | Qt::LinkAction, Qt::LinkAction},
                    ActionCase{Qt::CopyAction | Qt::LinkAction, Qt::CopyAction},
                    ActionCase{Qt::TargetMoveAction, std::nullopt}));

// The file list as a GTK file manager offers it: URIs, and the same as text.
void offer_files_with_text(QMimeData& data, const std::vector<fs::path>& paths) {
    // Each path goes into the URL list and also into the text, so a control that accepts text
    // could take the file list as its own.
    QList<QUrl> urls;
    QString text;
    for (const fs::path& path : paths) {
        // QFile::decodeName turns the native byte path into a QString using the locale's file name
        // encoding, so non-ASCII names survive the conversion.
        urls << QUrl::fromLocalFile(QFile::decodeName(path.c_str()));
        // Each text line is the file URL just built followed by a newline, so two files give two
        // lines.
        text += urls.back().toString() + QLatin1Char('\n');
    }
    data.setUrls(urls);
    data.setText(text);
}

// Sends a drag that enters the control and drops there, as Qt's own drag
// handling delivers it to the control under the pointer; whether it was
// accepted and with which action.
struct DropOutcome {
    bool accepted;
    Qt::DropAction action;
};

// The events borrow data, which must outlive the call. The point is the centre of the control in
// its own coordinates, because the events go straight to the control rather than through the
// window.
DropOutcome drop_on(QWidget& control, const QMimeData& data, Qt::DropActions offered) {
    const QPoint point(control.width() / 2, control.height() / 2);
    QDragEnterEvent enter(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&control, &enter);
    // As in a real drag, a refused enter means no move or drop follows. The result then reports
    // IgnoreAction.
    if (!enter.isAccepted()) return {false, Qt::IgnoreAction};
    // The move is sent so the control sees the full enter, move, drop sequence, but its acceptance
    // is not checked. Only the drop decides the outcome.
    QDragMoveEvent move(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&control, &move);
    QDropEvent drop(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&control, &drop);
    return {drop.isAccepted(), drop.dropAction()};
}

TEST(FileDropOnAControl, TheCustomSizeBoxLeavesFilesWithTextToTheWindow) {
    PrivateHome home;
    write_text(home.path() / "a.txt", "x");
    Program program;
    program.show();
    // The text is kept so the test can show that the drop did not insert the file list into the
    // box.
    QLineEdit& custom_size = program.control<QLineEdit>("EditResSize");
    const QString size_before = custom_size.text();

    QMimeData data;
    offer_files_with_text(data, {home.path() / "a.txt"});
    // Copy and move are both offered, so the window must choose copy.
    const DropOutcome outcome = drop_on(custom_size, data, Qt::CopyAction | Qt::MoveAction);
    // The window's rows are checked only after the queued drops have run.
    program.run_queued_drops();

    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.action, Qt::CopyAction);
    EXPECT_EQ(custom_size.text(), size_before) << "the box took the file list as text";
    // This is an assertion so that rows()[0] below is never read from an empty list.
    ASSERT_EQ(program.window.batch_host().row_count(), 1) << "the drop made no row";
    EXPECT_EQ(program.rows()[0].caption, "a.txt");
}

TEST(FileDropOnAControl, EveryControlOfTheWindowLeavesFilesToTheWindow) {
    PrivateHome home;
    write_text(home.path() / "a.txt", "x");
    Program program;
    program.show();
    QMimeData data;
    offer_files_with_text(data, {home.path() / "a.txt"});

    int drops = 0;
    // findChildren searches recursively. Top-level dialogs parented to the window are found as
    // well, so the filter below is needed.
    for (QWidget* control : program.window.findChildren<QWidget*>()) {
        // This skips widgets that belong to another top-level window and hidden ones, which could
        // not be under the pointer.
        if (control->window() != &program.window || !control->isVisible()) continue;
        const DropOutcome outcome = drop_on(*control, data, Qt::CopyAction);
        EXPECT_TRUE(outcome.accepted) << control->objectName().toStdString() << " of class "
                                      << control->metaObject()->className();
        // Only accepted drops are counted, so the row count below stays comparable even when some
        // controls fail.
        if (outcome.accepted) ++drops;
    }
    program.run_queued_drops();

    // This guards against the filter above skipping nearly every control, which would let the test
    // pass having tried almost nothing.
    EXPECT_GT(drops, 10) << "too few controls were tried";
    // Every drop carries the same file, and each accepted one must still add its own row.
    EXPECT_EQ(program.window.batch_host().row_count(), drops) << "each accepted drop makes one row";
}

// Text that is not a file list is still the box's own business.
TEST(FileDropOnAControl, TheCustomSizeBoxStillTakesPlainText) {
    PrivateHome home;
    Program program;
    program.show();
    QLineEdit& custom_size = program.control<QLineEdit>("EditResSize");
    // The box is enabled here so that what is checked is its acceptance of text, not whether it
    // happens to be enabled.
    custom_size.setEnabled(true);
    QMimeData data;
    data.setText(QStringLiteral("640"));

    // These events are sent by hand rather than through drop_on, so the drop is still delivered
    // even if the enter is refused.
    const QPoint point(custom_size.width() / 2, custom_size.height() / 2);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&custom_size, &enter);

    EXPECT_TRUE(enter.isAccepted()) << "the box refused text";
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&custom_size, &drop);
    program.run_queued_drops();
    // Plain text without URLs must never reach the window as a file drop.
    EXPECT_EQ(program.window.batch_host().row_count(), 0);
}

struct OfferedActionCase {
    Qt::DropActions offered;
    bool taken;
};

class FileDropActions : public testing::TestWithParam<OfferedActionCase> {};

TEST_P(FileDropActions, AreTakenAsTheyAllowAndLeaveTheSourceAlone) {
    PrivateHome home;
    write_text(home.path() / "a.txt", "x");
    Program program;
    program.show();
    QMimeData data;
    offer_files_with_text(data, {home.path() / "a.txt"});

    // This drops onto the window itself rather than onto a child control.
    const DropOutcome outcome = drop_on(program.window, data, GetParam().offered);
    program.run_queued_drops();

    EXPECT_EQ(outcome.accepted, GetParam().taken);
    EXPECT_EQ(program.window.batch_host().row_count(), GetParam().taken ? 1 : 0);
    // The source file is left in place whatever was offered, even when move is the only action
    // offered.
    EXPECT_TRUE(fs::exists(home.path() / "a.txt"));
}

// These cases match file_drop_action: copy or link alone is taken, and move alone is refused with
// no row made.
INSTANTIATE_TEST_SUITE_P(Offers, FileDropActions,
                         testing::Values(OfferedActionCase{Qt::CopyAction, true},
                                         OfferedActionCase{Qt::LinkAction, true},
                                         OfferedActionCase{Qt::MoveAction, false}));

}  // namespace
}  // namespace vardelo
