#pragma once

#include <QString>

namespace vardelo {

// The two user guides of the Help dialog, one line per row of the memo. They are
// laid out with spaces for a fixed-pitch font, and no line is longer than 80
// characters, so the memos never need to wrap or scroll sideways.
QString english_user_guide();
QString polish_user_guide();

}  // namespace vardelo
