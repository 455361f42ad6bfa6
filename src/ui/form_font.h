#pragma once

#include <QFont>

namespace vardelo {

// The font the windows were laid out for, 8 points of a narrow sans serif.
// The controls have fixed places and sizes, so a wider face (the usual Linux
// default) would clip captions; faces with Arial's metrics fit the design, and
// a condensed face is the last resort. Size, weight and style come from base.
QFont design_font(const QFont& base);

}  // namespace vardelo
