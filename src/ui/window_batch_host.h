#pragma once

#include <functional>
#include <string>

#include "batch/host.h"
#include "ui/frame_limiter.h"

class QAbstractButton;
class QLabel;
class QProgressBar;
class QTableWidget;
class QWidget;

namespace vardelo {

class PreviewView;

// The controls of the main window that a batch reads and changes.
struct BatchWidgets {
    QWidget& window;
    QTableWidget& list;
    PreviewView& preview;
    QLabel& counter;
    QProgressBar& progress;
    QAbstractButton& beside_source_option;
    QWidget& close_button;
    QWidget& instructions;
};

// The batch engine's host over the real main window.
class WindowBatchHost final : public BatchHost {
public:
    // The options are read from the controls at every use; words and run
    // values belong to the window and must outlive the host.
    WindowBatchHost(BatchWidgets widgets, std::function<BatchOptions()> options, const CurrentWords& words,
                    RunValues& run);

    // Opens a folder for the user; the default asks the desktop. Tests put a
    // recorder here so that no real program starts.
    void set_folder_opener(std::function<void(const std::string& path)> opener);

    BatchOptions options() const override;
    const CurrentWords& words() const override;
    RunValues& run() override;
    bool screen_has_palette() const override;

    int row_count() const override;
    FileRow row(int index) const override;
    void append_row(const FileRow& row) override;
    void set_cell(int index, Cell cell, const std::string& text) override;
    void scroll_to_row(int index) override;
    void repaint_list() override;

    void set_preview(Bitmap bitmap) override;
    const Bitmap& preview_bitmap() const override;
    void repaint_preview() override;

    void set_beside_source_caption(const std::string& caption) override;

    bool at_minimum_width() const override;
    void show_expanded_layout() override;

    void set_counter_text(const std::string& text) override;
    void set_counter_highlighted(bool highlighted) override;
    void set_progress_range(int minimum, int maximum) override;
    int progress_maximum() const override;
    void set_progress_position(int position) override;

    void set_busy_cursor(bool busy) override;
    void process_messages() override;
    void wait_for(ReadySignal& ready) override;
    int worker_count() const override;
    void invalidate_window() override;
    void open_folder(const std::string& path) override;

private:
    void show_progress();
    void paint_now(QWidget& widget);

    BatchWidgets widgets_;
    std::function<BatchOptions()> options_;
    const CurrentWords& words_;
    RunValues& run_;
    bool screen_has_palette_;
    int worker_count_;
    std::function<void(const std::string& path)> open_folder_;
    int progress_minimum_ = 0;
    int progress_maximum_ = 100;
    int progress_position_ = 0;
    bool cursor_busy_ = false;
    FrameLimiter paint_frames_;
    FrameLimiter message_frames_;
};

}  // namespace vardelo
