/*
 * Tests title_bar_reachable, which decides whether a saved window frame {x, y, width, height}
 * still has a piece of its title bar that can be grabbed on one present screen. An empty frame, an
 * empty screen list, a screen without area and frames near the int limits all give false.
 */
#include "settings/window_placement.h"

#include <gtest/gtest.h>

#include <climits>

namespace vardelo {
namespace {

// On the 1920-wide screen, x=-274 leaves columns 0..39 of the 314-wide frame visible and passes,
// while x=-275 leaves 39 columns and fails. A frame narrower than 40 passes when it is wholly
// visible. y=-17 leaves bar rows 0..9 visible and passes, and y=-27 fails, which puts the bar at
// 27 rows deep. A bar split 30 and 30 between two screens fails, since the piece must lie on one
// screen.
TEST(TitleBarReachable, NeedsAGrabbablePieceOfTheBarOnOneScreen) {
    const ScreenRect full_hd{0, 0, 1920, 1080};
    const ScreenRect left_of_it{-1280, 0, 1280, 1024};
    const struct {
        const char* what;
        ScreenRect frame;
        std::vector<ScreenRect> screens;
        bool want;
    } cases[] = {
        {"the default place", {10, 50, 314, 379}, {full_hd}, true},
        {"on the second screen", {-900, 100, 314, 379}, {full_hd, left_of_it}, true},
        {"on a screen that is gone", {-900, 100, 314, 379}, {full_hd}, false},
        {"no screen at all", {10, 50, 314, 379}, {}, false},
        {"40 pixels in from the left edge", {-274, 100, 314, 379}, {full_hd}, true},
        {"39 pixels in from the left edge", {-275, 100, 314, 379}, {full_hd}, false},
        {"40 pixels in from the right edge", {1880, 100, 314, 379}, {full_hd}, true},
        {"39 pixels in from the right edge", {1881, 100, 314, 379}, {full_hd}, false},
        {"the bar's top 10 rows at the bottom", {100, 1070, 314, 379}, {full_hd}, true},
        {"the bar's top 9 rows at the bottom", {100, 1071, 314, 379}, {full_hd}, false},
        {"the bar's lower 10 rows at the top", {100, -17, 314, 379}, {full_hd}, true},
        {"the bar's lower 9 rows at the top", {100, -18, 314, 379}, {full_hd}, false},
        {"bar above the top edge, body on screen", {100, -27, 314, 379}, {full_hd}, false},
        {"bar split 30 and 30 between screens", {-30, 100, 60, 379}, {full_hd, left_of_it}, false},
        {"a window narrower than 40", {1900, 100, 20, 379}, {full_hd}, true},
        {"a window without width", {10, 50, 0, 379}, {full_hd}, false},
        {"a screen without area", {10, 50, 314, 379}, {{0, 0, 0, 0}}, false},
        {"far out, near the end of the range", {INT_MAX - 100, INT_MAX - 100, 314, 379}, {full_hd}, false},
        {"far out, at the start of the range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {full_hd}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(title_bar_reachable(c.frame, c.screens), c.want) << c.what;
    }
}

}  // namespace
}  // namespace vardelo
