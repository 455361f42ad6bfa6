#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "batch/host.h"
#include "batch/ready_signal.h"
#include "batch/row_work.h"
#include "batch/worker_pool.h"

namespace vardelo {

// The work of a conversion pass's rows, done ahead on worker threads while the
// window's thread commits the rows one by one, in list order. At most one row
// per worker is in flight beyond the row being committed, so no more than
// workers + 1 reduced images are held at once. Lives for one conversion pass;
// used on the window's thread only.
class WorkAhead {
public:
    WorkAhead(BatchHost& host, int workers);
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;
    ~WorkAhead();

    // Starts the work of the rows from first on that are Waiting now, up to
    // one per worker past first.
    void start_from(int first);
    // The outcome of the row's work, started now if it was not; the host
    // keeps the window live while it waits.
    RowWorkResult take(int index);
    // Forgets the row's work: a row that no longer passes the status test is
    // not converted, and what was done for it is thrown away unused.
    void drop(int index);
    // Waits, through the host, for dropped work that is still running, so
    // that the end of the pass never blocks the window's thread.
    void settle();

private:
    struct Slot {
        RowWorkOrder order;
        ReadySignal done;
        std::atomic<bool> dropped{false};
        // Written by the worker before done is set, read only after.
        std::optional<RowWorkResult> result;
    };

    std::shared_ptr<Slot> start(int index, RowWorkOrder order);

    BatchHost& host_;
    int workers_;
    int next_unstarted_ = 0;
    std::map<int, std::shared_ptr<Slot>> slots_;
    std::vector<std::shared_ptr<Slot>> dropped_;
    // Last, so that it is taken down first: no worker outlives the slots.
    WorkerPool pool_;
};

}  // namespace vardelo
