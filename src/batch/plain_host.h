#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batch/host.h"
#include "batch/worker_pool.h"

namespace vardelo {

// A batch host over plain data: the headless driver's window, and the tests'.
// It keeps what a window would show and records the visible effects in order.
class PlainHost : public BatchHost {
public:
    BatchOptions batch_options;
    CurrentWords current_words;
    RunValues run_values;
    bool palette_screen = false;
    // Rows worked on at once; 1 works on one row at a time.
    int jobs = default_worker_count();
    std::vector<FileRow> rows;
    Bitmap preview;

    // The window's width and its minimum; the compact layout is the minimum.
    int width = 306;
    int minimum_width = 306;
    int expanded_width = 461;

    std::string counter_text = "-/-";
    bool counter_highlighted = false;
    int progress_minimum = 0;
    int progress_max = 100;
    int progress_position = 0;
    bool busy = false;
    std::vector<std::string> opened_folders;
    std::string beside_source_caption;
    // Every counter text, in order, and every progress position.
    std::vector<std::string> counter_history;
    std::vector<int> position_history;
    int list_repaints = 0;
    int expanded_layouts = 0;

    // Runs at every message processing: tests use it to act "between rows", as
    // a user of the window would.
    std::function<void()> on_process_messages;

    BatchOptions options() const override { return batch_options; }
    const CurrentWords& words() const override { return current_words; }
    RunValues& run() override { return run_values; }
    bool screen_has_palette() const override { return palette_screen; }

    int row_count() const override { return static_cast<int>(rows.size()); }
    FileRow row(int index) const override { return rows.at(static_cast<std::size_t>(index)); }
    void append_row(const FileRow& row) override { rows.push_back(row); }
    void set_cell(int index, Cell cell, const std::string& text) override;
    void scroll_to_row(int) override {}
    void repaint_list() override { ++list_repaints; }

    void set_preview(Bitmap bitmap) override { preview = std::move(bitmap); }
    const Bitmap& preview_bitmap() const override { return preview; }
    void repaint_preview() override {}
    void set_beside_source_caption(const std::string& caption) override { beside_source_caption = caption; }

    bool at_minimum_width() const override { return width == minimum_width; }
    void show_expanded_layout() override;

    void set_counter_text(const std::string& text) override;
    void set_counter_highlighted(bool highlighted) override { counter_highlighted = highlighted; }
    void set_progress_range(int minimum, int maximum) override;
    int progress_maximum() const override { return progress_max; }
    void set_progress_position(int position) override;
    void set_busy_cursor(bool is_busy) override { busy = is_busy; }
    void process_messages() override;
    void wait_for(ReadySignal& ready) override { ready.wait(); }
    int worker_count() const override { return jobs; }
    void invalidate_window() override {}
    void open_folder(const std::string& path) override { opened_folders.push_back(path); }
};

}  // namespace vardelo
