#pragma once

#include "batch/host.h"

namespace vardelo {

// Converts the file row at index when its status is the current Waiting word:
// decodes the source, reduces it to the row's target size by area averaging,
// encodes it at the selected quality, writes it into the output folder with
// the source's modification time and marks the row Done with the result size.
// Any failure marks the row Error instead. Rows of any other status are left
// alone without a repaint. Never throws.
void row_conversion(BatchHost& host, int index);

}  // namespace vardelo
