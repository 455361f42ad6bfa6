#include "ui/window_batch_host.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPalette>
#include <QProgressBar>
#include <QScreen>
#include <QTableWidget>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "batch/worker_pool.h"
#include "ui/file_list.h"
#include "ui/local_file_url.h"
#include "ui/preview_view.h"
#include "ui/qt_strings.h"
#include "ui/window_sizes.h"

namespace vardelo {

namespace {

bool primary_screen_has_palette() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->depth() <= 8;
}

void open_with_desktop(const std::string& path) {
    QDesktopServices::openUrl(local_file_url(path));
}

}  // namespace

WindowBatchHost::WindowBatchHost(BatchWidgets widgets, std::function<BatchOptions()> options,
                                 const CurrentWords& words, RunValues& run)
    : widgets_(widgets),
      options_(std::move(options)),
      words_(words),
      run_(run),
      screen_has_palette_(primary_screen_has_palette()),
      worker_count_(default_worker_count()),
      open_folder_(open_with_desktop) {}

void WindowBatchHost::set_folder_opener(std::function<void(const std::string& path)> opener) {
    open_folder_ = std::move(opener);
}

BatchOptions WindowBatchHost::options() const { return options_(); }

const CurrentWords& WindowBatchHost::words() const { return words_; }

RunValues& WindowBatchHost::run() { return run_; }

bool WindowBatchHost::screen_has_palette() const { return screen_has_palette_; }

int WindowBatchHost::row_count() const { return widgets_.list.rowCount(); }

FileRow WindowBatchHost::row(int index) const { return file_row_at(widgets_.list, index); }

void WindowBatchHost::append_row(const FileRow& row) { append_file_row(widgets_.list, row); }

void WindowBatchHost::set_cell(int index, Cell cell, const std::string& text) {
    set_file_cell(widgets_.list, index, cell, text);
}

void WindowBatchHost::scroll_to_row(int index) {
    widgets_.list.scrollTo(widgets_.list.model()->index(index, 0), QAbstractItemView::EnsureVisible);
}

void WindowBatchHost::repaint_list() { paint_now(*widgets_.list.viewport()); }

void WindowBatchHost::set_preview(Bitmap bitmap) { widgets_.preview.set_bitmap(std::move(bitmap)); }

const Bitmap& WindowBatchHost::preview_bitmap() const { return widgets_.preview.bitmap(); }

void WindowBatchHost::repaint_preview() { paint_now(widgets_.preview); }

void WindowBatchHost::set_beside_source_caption(const std::string& caption) {
    widgets_.beside_source_option.setText(text_to_qstring(caption));
}

bool WindowBatchHost::at_minimum_width() const {
    return widgets_.window.width() == widgets_.window.minimumWidth();
}

void WindowBatchHost::show_expanded_layout() {
    widgets_.close_button.show();
    widgets_.instructions.hide();
    widgets_.window.resize(kExpandedClientSize);
    widgets_.window.update();
    widgets_.window.repaint();
}

void WindowBatchHost::set_counter_text(const std::string& text) {
    widgets_.counter.setText(text_to_qstring(text));
    paint_now(widgets_.counter);
}

void WindowBatchHost::set_counter_highlighted(bool highlighted) {
    QPalette palette = widgets_.counter.palette();
    const QColor colour =
        highlighted ? QColor(0, 0, 255) : widgets_.window.palette().color(QPalette::WindowText);
    palette.setColor(QPalette::WindowText, colour);
    widgets_.counter.setPalette(palette);
}

void WindowBatchHost::set_progress_range(int minimum, int maximum) {
    progress_minimum_ = minimum;
    progress_maximum_ = maximum;
    show_progress();
}

int WindowBatchHost::progress_maximum() const { return progress_maximum_; }

void WindowBatchHost::set_progress_position(int position) {
    progress_position_ = position;
    show_progress();
    paint_now(widgets_.progress);
}

// A range of a single value, or an empty one, would turn Qt's bar into an
// endlessly moving busy indicator; it is drawn as empty or full instead.
void WindowBatchHost::show_progress() {
    QProgressBar& bar = widgets_.progress;
    if (progress_maximum_ > progress_minimum_) {
        bar.setRange(progress_minimum_, progress_maximum_);
        bar.setValue(std::clamp(progress_position_, progress_minimum_, progress_maximum_));
    } else {
        bar.setRange(0, 1);
        bar.setValue(progress_position_ >= progress_maximum_ ? 1 : 0);
    }
}

void WindowBatchHost::set_busy_cursor(bool busy) {
    if (busy == cursor_busy_) return;
    cursor_busy_ = busy;
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

// A batch repaints after every path and row so the user sees it advance; when
// rows come faster than the screen's frames, a control is instead marked for
// the next paint, which the following message processing performs.
void WindowBatchHost::paint_now(QWidget& widget) {
    if (paint_frames_.due()) {
        widget.repaint();
    } else {
        widget.update();
    }
}

// Once a frame is enough to keep the window painted and its controls at hand;
// processing messages after every one of thousands of tiny rows would cost
// more than converting them.
void WindowBatchHost::process_messages() {
    if (message_frames_.due()) QCoreApplication::processEvents();
}

// The loop sleeps until a message arrives, so the worker that finishes the
// row posts an empty call to the window: that is the message that wakes it.
// Whatever the user does meanwhile is handled at once, a modal dialog
// included, which holds the batch until it closes.
void WindowBatchHost::wait_for(ReadySignal& ready) {
    QWidget* const receiver = &widgets_.window;
    ready.call_when_set([receiver] { QMetaObject::invokeMethod(receiver, [] {}, Qt::QueuedConnection); });
    while (!ready.is_set()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

int WindowBatchHost::worker_count() const { return worker_count_; }

void WindowBatchHost::invalidate_window() { widgets_.window.update(); }

void WindowBatchHost::open_folder(const std::string& path) { open_folder_(path); }

}  // namespace vardelo
