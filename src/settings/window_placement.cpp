#include "settings/window_placement.h"

#include <algorithm>
#include <cstdint>

namespace vardelo {

namespace {

// Edges in 64 bits: a stored position may be anywhere in the 32-bit range,
// and adding a width to it must not overflow.
struct Span {
    std::int64_t begin, end;
};

std::int64_t overlap(Span a, Span b) {
    return std::max<std::int64_t>(0, std::min(a.end, b.end) - std::max(a.begin, b.begin));
}

Span horizontal(ScreenRect rect) { return {rect.x, std::int64_t{rect.x} + rect.width}; }

}  // namespace

bool title_bar_reachable(ScreenRect frame, const std::vector<ScreenRect>& screens) {
    if (frame.width <= 0 || frame.height <= 0) return false;
    const Span bar_across = horizontal(frame);
    const Span bar_down{frame.y, std::int64_t{frame.y} + std::min(frame.height, kTitleBarHeight)};
    const std::int64_t need_across = std::min(frame.width, kGrabbableWidth);
    const std::int64_t need_down = std::min<std::int64_t>(bar_down.end - bar_down.begin, kGrabbableHeight);
    return std::any_of(screens.begin(), screens.end(), [&](ScreenRect screen) {
        if (screen.width <= 0 || screen.height <= 0) return false;
        const Span screen_down{screen.y, std::int64_t{screen.y} + screen.height};
        return overlap(bar_across, horizontal(screen)) >= need_across &&
               overlap(bar_down, screen_down) >= need_down;
    });
}

}  // namespace vardelo
