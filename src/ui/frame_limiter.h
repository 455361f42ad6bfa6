#pragma once

#include <chrono>

namespace vardelo {

// Says whether a frame's time has passed since the last time it said so. A
// batch of small files can finish hundreds of rows within one frame of the
// screen; work meant for the eye is then done once a frame instead of once a
// row, which is all the user can see anyway.
class FrameLimiter {
public:
    bool due() {
        const auto now = std::chrono::steady_clock::now();
        if (started_ && now - last_ < kFrame) return false;
        started_ = true;
        last_ = now;
        return true;
    }

private:
    static constexpr std::chrono::milliseconds kFrame{16};
    bool started_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace vardelo
