#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace vardelo {

// The values that the main window keeps for the whole program run.
struct RunValues {
    // Empty until the first path intake of the run, then fixed.
    std::string output_folder;
    // The requested side of the last image row made; names the output files.
    std::int32_t requested_side = 0;
    // The first row that no conversion pass has passed yet.
    std::int32_t next_row_index = 0;
    // Which source each output name of this run was written from, so that two
    // different sources never end Done for one and the same file.
    std::map<std::string, std::string> written_outputs;
    // True while a drop event runs; drops that arrive meanwhile wait in
    // pending_drops and are taken in when the running event has finished.
    bool drop_running = false;
    std::deque<std::vector<std::string>> pending_drops;
};

}  // namespace vardelo
