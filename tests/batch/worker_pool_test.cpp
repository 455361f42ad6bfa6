/*
 * Tests check that WorkerPool runs each submitted task exactly once with 1, 2 or 5 threads. They
 * also check that destroying the pool waits for a task still running, and that two workers run two
 * tasks at the same time. ReadySignal is the handshake between the test thread and the tasks
 * throughout. Its own tests check that a waker registered before set() runs once, on the thread
 * that sets it, and that a waker registered after set() is not called.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "batch/ready_signal.h"
#include "batch/worker_pool.h"

namespace vardelo {
namespace {

TEST(WorkerPoolTest, EveryTaskRunsExactlyOnceWithAnyNumberOfWorkers) {
    for (const int workers : {1, 2, 5}) {
        constexpr int kTasks = 64;
        // The counters are atomic because tasks on different workers increment them at once. The
        // {} initialiser starts them all at 0.
        std::array<std::atomic<int>, kTasks> runs{};
        std::vector<std::unique_ptr<ReadySignal>> finished;
        for (int i = 0; i < kTasks; ++i) finished.push_back(std::make_unique<ReadySignal>());
        {
            WorkerPool pool(workers);
            for (int i = 0; i < kTasks; ++i) {
                // The lambda captures the index by value and the containers by reference. The
                // containers outlive the pool, which is destroyed at the end of the inner block.
                pool.submit([&runs, &finished, i] {
                    ++runs[static_cast<std::size_t>(i)];
                    finished[static_cast<std::size_t>(i)]->set();
                });
            }
            // Waiting on every signal before the block closes means all tasks have run before the
            // pool is destroyed. A task run twice would then show as a count of 2 below.
            for (const auto& signal : finished) signal->wait();
        }
        for (int i = 0; i < kTasks; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)], 1) << "task " << i << ", "
                                                                                         << workers << " workers";
    }
}

// The task blocks on release, which another thread sets only after the task has started. The
// pool's destructor at the closing brace can therefore be entered while the task is still running.
// Finished reads true afterwards only if the destructor returned after the task.
TEST(WorkerPoolTest, TakingThePoolDownWaitsForTheRunningTask) {
    ReadySignal started;
    ReadySignal release;
    std::atomic<bool> finished{false};
    std::thread releaser;
    {
        WorkerPool pool(1);
        pool.submit([&] {
            started.set();
            release.wait();
            finished = true;
        });
        started.wait();
        releaser = std::thread([&] { release.set(); });
    }
    EXPECT_TRUE(finished);
    // The releaser is joined after the check, because destroying a joinable std::thread would
    // terminate the program.
    releaser.join();
}

TEST(WorkerPoolTest, TwoWorkersRunTwoTasksAtOnce) {
    // Each task waits for the other to have started: with one thread at work
    // this would never finish.
    ReadySignal first_started;
    ReadySignal second_started;
    ReadySignal both_done_first;
    ReadySignal both_done_second;
    WorkerPool pool(2);
    pool.submit([&] {
        first_started.set();
        second_started.wait();
        both_done_first.set();
    });
    pool.submit([&] {
        second_started.set();
        first_started.wait();
        both_done_second.set();
    });
    both_done_first.wait();
    both_done_second.wait();
    EXPECT_TRUE(both_done_first.is_set() && both_done_second.is_set());
}

// The waker records the thread it ran on. Comparing that with the setter's id shows that the
// callback runs on the setting thread, not on the thread that waits.
TEST(ReadySignalTest, TheWakerRunsOnceOnTheSettingThread) {
    ReadySignal ready;
    std::atomic<int> wakes{0};
    std::thread::id waker_thread;
    ready.call_when_set([&] {
        ++wakes;
        waker_thread = std::this_thread::get_id();
    });
    EXPECT_FALSE(ready.is_set());
    std::thread setter([&] { ready.set(); });
    const std::thread::id setter_id = setter.get_id();
    ready.wait();
    // Joining the setter orders the waker's write to waker_thread before the reads below.
    setter.join();
    EXPECT_TRUE(ready.is_set());
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(waker_thread, setter_id);
}

// Here the signal is set before the waker is given, so call_when_set must not call it at all, not
// even at once.
TEST(ReadySignalTest, AWakerGivenAfterTheSignalWasSetIsNeverCalled) {
    ReadySignal ready;
    ready.set();
    bool woken = false;
    ready.call_when_set([&] { woken = true; });
    EXPECT_TRUE(ready.is_set());
    EXPECT_FALSE(woken);
}

}  // namespace
}  // namespace vardelo
