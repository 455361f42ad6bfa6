#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vardelo {

// As many workers as the machine has cores; at least one.
int default_worker_count();

// A fixed set of threads that run submitted tasks in the order submitted.
// Tasks must not throw: each one keeps its own outcome, failures included,
// where its submitter will find it.
class WorkerPool {
public:
    explicit WorkerPool(int workers);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Tasks not yet started are dropped; running ones are waited for.
    ~WorkerPool();

    void submit(std::function<void()> task);

private:
    void serve();
    void stop_and_join();

    std::mutex mutex_;
    std::condition_variable work_arrived_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vardelo
