/*
 * Handles one drop of paths in two passes: an intake pass turns each path into file rows, then a
 * conversion pass converts every row from the run's next unpassed index to the end, with a
 * WorkAhead prepared for the host's worker count. Both passes let the host process messages, which
 * can deliver another drop, so drop_event queues such drops in the run values and the outermost
 * event works through them in order. Two guard objects keep the busy cursor and the running flag
 * set for exactly their scope, even when an exception leaves it.
 */
#include "batch/drop_event.h"

#include <deque>
#include <utility>

#include "batch/path_intake.h"
#include "batch/row_conversion.h"
#include "batch/work_ahead.h"

namespace vardelo {

namespace {

// Shows the hourglass for as long as it lives.
class BusyCursor {
public:
    explicit BusyCursor(BatchHost& host) : host_(host) { host_.set_busy_cursor(true); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    ~BusyCursor() { host_.set_busy_cursor(false); }

private:
    BatchHost& host_;
};

// Marks a drop event as running for as long as it lives.
class RunningDrop {
public:
    explicit RunningDrop(RunValues& run) : run_(run) { run_.drop_running = true; }
    RunningDrop(const RunningDrop&) = delete;
    RunningDrop& operator=(const RunningDrop&) = delete;
    ~RunningDrop() { run_.drop_running = false; }

private:
    RunValues& run_;
};

void intake_pass(BatchHost& host, const std::vector<std::string>& paths) {
    host.set_counter_highlighted(true);
    host.set_counter_text("0");
    for (std::size_t i = 0; i < paths.size(); ++i) {
        path_intake(host, paths[i]);
        host.process_messages();
        host.set_counter_text(std::to_string(i + 1));
    }
    host.invalidate_window();
    host.set_counter_highlighted(false);
}

void conversion_pass(BatchHost& host) {
    RunValues& run = host.run();
    // The bar's maximum is the count of remaining rows minus one: with 10 rows and next index 4 it
    // spans 0 to 5.
    host.set_progress_range(0, host.row_count() - run.next_row_index - 1);
    const int pass_start = run.next_row_index;
    WorkAhead work_ahead(host, host.worker_count());
    while (run.next_row_index < host.row_count()) {
        work_ahead.start_from(run.next_row_index);
        // Read back from the bar, so the counter shows the length the bar holds; in that example
        // it runs 1/6 up to 6/6.
        const int rows_in_pass = host.progress_maximum() + 1;
        host.set_counter_text(std::to_string(run.next_row_index - pass_start + 1) + "/" +
                              std::to_string(rows_in_pass));
        row_conversion(host, run.next_row_index, work_ahead);
        host.set_progress_position(run.next_row_index - pass_start);
        host.process_messages();
        ++run.next_row_index;
    }
    work_ahead.settle();
}

void handle_one_drop(BatchHost& host, const std::vector<std::string>& paths) {
    {
        const BusyCursor busy(host);
        if (host.at_minimum_width()) host.show_expanded_layout();
        intake_pass(host, paths);
        conversion_pass(host);
    }
    // Runs after the busy guard's scope, so the normal cursor is back before the folder opens.
    if (host.options().open_folder_after) host.open_folder(host.run().output_folder);
}

}  // namespace

void drop_event(BatchHost& host, const std::vector<std::string>& paths) {
    RunValues& run = host.run();
    if (run.drop_running) {
        // Delivered by the message processing of a running drop event: taken
        // in by that event once its own pass is over, so no row is ever passed
        // by two conversion passes.
        run.pending_drops.push_back(paths);
        return;
    }
    const RunningDrop running(run);
    handle_one_drop(host, paths);
    while (!run.pending_drops.empty()) {
        // Moved out before popping, since handle_one_drop may queue further drops; the loop runs
        // until none are left.
        const std::vector<std::string> next = std::move(run.pending_drops.front());
        run.pending_drops.pop_front();
        handle_one_drop(host, next);
    }
}

}  // namespace vardelo
