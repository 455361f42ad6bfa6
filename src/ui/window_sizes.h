#pragma once

#include <QSize>

namespace vardelo {

// Client sizes of the main window. The layouts were designed for outer sizes
// with a frame of 8 x 27 pixels; Qt sizes a window by its client area.
inline constexpr QSize kDesignFrameSize{8, 27};
inline constexpr QSize kDesignClientSize{454, 352};
inline constexpr QSize kMinimumClientSize{306, 337};
inline constexpr QSize kExpandedClientSize{461, 423};
// The compact layout is the design size narrowed to the minimum width.
inline constexpr int kCompactClientWidth = kMinimumClientSize.width();

}  // namespace vardelo
