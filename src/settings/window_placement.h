#pragma once

#include <vector>

namespace vardelo {

// A rectangle in screen pixels; x and y are its top-left corner.
struct ScreenRect {
    int x, y, width, height;
};

// The window's title bar is taken as the top strip of its frame, this high.
inline constexpr int kTitleBarHeight = 27;
// How much of the title bar must lie on one screen for the user to grab it:
// this wide (or the whole bar, if narrower) and this high.
inline constexpr int kGrabbableWidth = 40;
inline constexpr int kGrabbableHeight = 10;

// Whether the user can reach the title bar of a window with this frame: some
// screen holds a piece of it at least kGrabbableWidth wide and
// kGrabbableHeight high. A stored position on a monitor that is gone fails
// this, and the window then falls back to its default place. Frames and
// screens without area never count.
bool title_bar_reachable(ScreenRect frame, const std::vector<ScreenRect>& screens);

}  // namespace vardelo
