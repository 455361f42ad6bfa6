#pragma once

#include "batch/host.h"

namespace vardelo {

class WorkAhead;

// Converts the file row at index when its status is the current Waiting word:
// decodes the source, reduces it to the row's target size by area averaging,
// encodes it at the selected quality, writes it into the output folder with
// the source's modification time and marks the row Done with the result size.
// Any failure marks the row Error instead. Rows of any other status are left
// alone without a repaint. Never throws.
//
// This form does the whole row's work on the calling thread.
void row_conversion(BatchHost& host, int index);

// The same conversion with its work done ahead on worker threads: every
// effect on the row, the preview, the list and the output folder happens
// here, on the window's thread, in the same order. The quality in force now
// is the one the file gets, re-encoding when the work ahead used another.
void row_conversion(BatchHost& host, int index, WorkAhead& work_ahead);

}  // namespace vardelo
