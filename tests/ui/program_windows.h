/*
 * Builds the main window with its about and help dialogs as children, for UI tests. Folder-open
 * requests are recorded in opened and link clicks are dropped, so no test starts an outside
 * program. Controls are looked up by object name, and rows are copied from the window's batch
 * host. A simulated drag and drop queues the batch, and run_queued_drops then delivers the queued
 * calls to run it.
 */
#pragma once

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Unit1.h"
#include "UnitHelp.h"
#include "UnitOProgramie.h"
#include "batch/host.h"
#include "ui/preview_view.h"

namespace vardelo::ui_testing {

namespace fs = std::filesystem;

// The three windows as the entry makes them; opening a folder is recorded.
struct Program {
    // The window is declared first, so it exists before the dialogs take its address and is
    // destroyed after them.
    TFormPelvora window;
    TFormOProgramie about{&window};
    TFormHelp help{&window};
    std::vector<std::string> opened;

    Program() {
        window.attach_dialogs(about, help);
        window.set_folder_opener([this](const std::string& path) { opened.push_back(path); });
        about.setLinkOpener([](const QUrl&) {});
    }

    void show() {
        window.show();
        // Waiting for exposure and then activation lets later key and focus events reach the
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    template <typename T>
    T& control(const char* name) {
        // The lookup is by object name and type; a missing or mistyped control throws a
        // logic_error that names it.
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        if (!found) throw std::logic_error(std::string("no control ") + name);
        return *found;
    }
    QTableWidget& list() { return control<QTableWidget>("ListViewFiles"); }
    PreviewView& preview() { return control<PreviewView>("ImagePreview"); }

    std::vector<FileRow> rows() {
        std::vector<FileRow> result;
        // Rows are copied in the batch host's order, so later changes to the window don't alter
        // the result.
        for (int i = 0; i < window.batch_host().row_count(); ++i) result.push_back(window.batch_host().row(i));
        return result;
    }
    std::optional<FileRow> row_named(const std::string& caption) {
        for (const FileRow& row : rows()) {
            // Returns the first row whose caption matches exactly.
            if (row.caption == caption) return row;
        }
        return std::nullopt;
    }

    // Drops the paths as a file manager does and returns whether the window
    // took them; the batch has not run yet when this returns.
    bool drop(const std::vector<fs::path>& paths, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
        QMimeData data;
        QList<QUrl> urls;
        for (const fs::path& path : paths) urls << QUrl::fromLocalFile(QFile::decodeName(path.c_str()));
        data.setUrls(urls);
        // Both events use the window's centre, as a drop onto its middle would.
        const QPoint point(window.width() / 2, window.height() / 2);
        QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
        // The enter event is sent before the drop, in the order a real drag delivers them.
        QCoreApplication::sendEvent(&window, &enter);
        QDropEvent drop(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
        // A drop that is accepted as a move, not a copy, also returns false.
        return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    }
    // Runs the batches that drops have queued.
    void run_queued_drops() { QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall); }
};

}  // namespace vardelo::ui_testing
