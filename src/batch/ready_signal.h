#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace vardelo {

// A one-time "it is done" from a worker thread to the window's thread. The
// window's thread either blocks on it, or keeps its message loop running and
// asks to be woken, since a loop asleep waiting for messages would not notice
// a plain flag change.
class ReadySignal {
public:
    ReadySignal() = default;
    ReadySignal(const ReadySignal&) = delete;
    ReadySignal& operator=(const ReadySignal&) = delete;

    // Marks the signal set, wakes every blocked waiter and calls the waker
    // given to call_when_set, if any. Called once, from any thread.
    void set();
    bool is_set() const;
    // Blocks the calling thread until the signal is set.
    void wait() const;
    // Has set() call wake, from the setting thread. When the signal is set
    // already, wake is never called: the caller checks is_set() after this.
    void call_when_set(std::function<void()> wake);

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_ = false;
    std::function<void()> wake_;
};

}  // namespace vardelo
