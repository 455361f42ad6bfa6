#pragma once

#include <string>
#include <vector>

#include "batch/host.h"

namespace vardelo {

// Takes in every dropped path, in the order given, as file rows, then converts
// every row that no earlier drop has passed, showing the progress, and opens
// the output folder at the end when the option asks for it.
//
// A drop that arrives while a drop event is running (the host's message
// processing can deliver one) is queued: its paths are taken in and converted
// by the running event after its own conversion pass, so every path is taken
// in and every row is passed by exactly one conversion pass.
void drop_event(BatchHost& host, const std::vector<std::string>& paths);

}  // namespace vardelo
