#pragma once

#include <string>

#include "batch/batch_options.h"
#include "batch/file_row.h"
#include "batch/ready_signal.h"
#include "batch/run_values.h"
#include "lang/current_words.h"
#include "image/bitmap.h"

namespace vardelo {

// What the batch engine needs of the main window: the option controls, the file
// list, the preview bitmap, the run values, the current words and the visible
// effects of a batch. The window implements it with its real controls; tests
// and the headless driver implement it with plain data.
class BatchHost {
public:
    virtual ~BatchHost() = default;

    // Read anew at every use, so a change made between two rows applies.
    virtual BatchOptions options() const = 0;
    virtual const CurrentWords& words() const = 0;
    virtual RunValues& run() = 0;
    // True when the screen had 256 colours or fewer at program start.
    virtual bool screen_has_palette() const = 0;

    // The file list. Rows are only appended; cells change in place.
    virtual int row_count() const = 0;
    virtual FileRow row(int index) const = 0;
    virtual void append_row(const FileRow& row) = 0;
    virtual void set_cell(int index, Cell cell, const std::string& text) = 0;
    // Scrolls so that the row is at least partly visible.
    virtual void scroll_to_row(int index) = 0;
    virtual void repaint_list() = 0;

    // The preview picture, which doubles as the conversion's working image.
    virtual void set_preview(Bitmap bitmap) = 0;
    // The bitmap the preview holds, 24-bit once set by the batch.
    virtual const Bitmap& preview_bitmap() const = 0;
    virtual void repaint_preview() = 0;

    // The caption of the "beside the dropped items" output option.
    virtual void set_beside_source_caption(const std::string& caption) = 0;

    // The layout: true while the window is exactly at its minimum width, the
    // compact layout.
    virtual bool at_minimum_width() const = 0;
    virtual void show_expanded_layout() = 0;

    // The progress display: the counter label (repainted at once), its colour
    // (highlighted is blue, otherwise the window-text colour) and the bar.
    virtual void set_counter_text(const std::string& text) = 0;
    virtual void set_counter_highlighted(bool highlighted) = 0;
    virtual void set_progress_range(int minimum, int maximum) = 0;
    virtual int progress_maximum() const = 0;
    virtual void set_progress_position(int position) = 0;  // repainted at once

    virtual void set_busy_cursor(bool busy) = 0;
    // Lets the message loop run once, so the window repaints and its controls
    // work between two paths and two rows.
    virtual void process_messages() = 0;
    // Returns once a worker thread has set ready. A window goes on handling
    // its messages meanwhile, so it stays live while a row's work runs; a
    // host without a message loop simply blocks.
    virtual void wait_for(ReadySignal& ready) = 0;
    // How many rows a batch works on at once.
    virtual int worker_count() const = 0;
    virtual void invalidate_window() = 0;
    // Asks the desktop to open a folder; the result is not checked.
    virtual void open_folder(const std::string& path) = 0;
};

}  // namespace vardelo
