#include "batch/ready_signal.h"

#include <utility>

namespace vardelo {

// The waker runs under the lock, so the waiter cannot see the signal set,
// return and take down what the waker points at while it still runs.
void ReadySignal::set() {
    const std::lock_guard lock(mutex_);
    set_ = true;
    changed_.notify_all();
    if (wake_) wake_();
}

bool ReadySignal::is_set() const {
    const std::lock_guard lock(mutex_);
    return set_;
}

void ReadySignal::wait() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return set_; });
}

void ReadySignal::call_when_set(std::function<void()> wake) {
    const std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

}  // namespace vardelo
