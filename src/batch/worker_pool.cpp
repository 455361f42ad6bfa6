/*
 * Runs submitted tasks on a fixed set of threads that share one mutex-guarded queue. submit
 * appends a task and wakes one thread, serve pops tasks in order and runs each outside the lock,
 * and stop_and_join sets the stop flag, empties the queue and joins every thread.
 */
#include "batch/worker_pool.h"

#include <algorithm>
#include <utility>

namespace vardelo {

int default_worker_count() {
    // hardware_concurrency reports 0 when the count is unknown, and the pool then still gets one
    // worker.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

WorkerPool::WorkerPool(int workers) {
    try {
        for (int i = 0; i < std::max(1, workers); ++i) threads_.emplace_back([this] { serve(); });
    } catch (...) {
        // The threads already started must not outlive a pool that never was.
        stop_and_join();
        throw;
    }
}

WorkerPool::~WorkerPool() { stop_and_join(); }

void WorkerPool::submit(std::function<void()> task) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    work_arrived_.notify_one();
}

void WorkerPool::serve() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            work_arrived_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping wins over queued work, so tasks still waiting when the pool stops are never
            // run.
            if (stopping_) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

void WorkerPool::stop_and_join() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    work_arrived_.notify_all();
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
}

}  // namespace vardelo
