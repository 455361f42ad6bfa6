#include "image/jpeg_decompressor.h"

#include <type_traits>

namespace vardelo {

namespace {

// The blocks that the scan now being read passes over: every block of each of
// its components.
std::uint64_t blocks_in_current_scan(const jpeg_decompress_struct& info) {
    std::uint64_t blocks = 0;
    for (int i = 0; i < info.comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
        const jpeg_component_info* component = info.cur_comp_info[i];
        if (component == nullptr) continue;
        blocks += static_cast<std::uint64_t>(component->width_in_blocks) * component->height_in_blocks;
    }
    return blocks;
}

}  // namespace

JpegDecompressor::DestroyedOnExit::~DestroyedOnExit() {
    // Safe on a struct that was never created or only partly: the library
    // checks for its memory manager first.
    jpeg_destroy_decompress(&info);
}

JpegDecompressor::JpegDecompressor(std::FILE* source, const DecodeLimits& limits) {
    jpeg_decompress_struct& library = library_.info;
    library.err = install_jpeg_error_state(errors_);
    JpegStepData data = step_data();
    run(JpegStep::CreateDecompress, data);
    library.mem->max_memory_to_use = static_cast<long>(limits.memory_bytes);
    // The library calls the monitor before it reads each row of blocks and
    // after each scan header, so a new scan is counted before its work is done.
    scans_.max_block_visits = limits.scan_block_visits;
    static_assert(std::is_standard_layout_v<ScanWatch>, "the library's pointer must lead back to the watch");
    scans_.manager.progress_monitor = [](j_common_ptr common) {
        auto& watch = *reinterpret_cast<ScanWatch*>(common->progress);
        const auto* info = reinterpret_cast<const jpeg_decompress_struct*>(common);
        if (info->input_scan_number == watch.last_scan) return;
        watch.last_scan = info->input_scan_number;
        if (watch.last_scan > kMaxJpegScans) {
            fail_jpeg_call(common, "the file has more scans than any encoder writes", false);
        }
        watch.block_visits += blocks_in_current_scan(*info);
        if (watch.block_visits > watch.max_block_visits) {
            fail_jpeg_call(common, "the scans of the file pass over more blocks than the limit", true);
        }
    };
    library.progress = &scans_.manager;
    data.source = source;
    run(JpegStep::ReadFromStdio, data);
}

JpegStepData JpegDecompressor::step_data() {
    JpegStepData data{};
    data.library = reinterpret_cast<j_common_ptr>(&library_.info);
    return data;
}

void JpegDecompressor::run(JpegStep step, JpegStepData& data) { run_jpeg_step(errors_, step, data); }

void JpegDecompressor::save_markers(int marker_code, unsigned int length_limit) {
    JpegStepData data = step_data();
    data.number = marker_code;
    data.length = length_limit;
    run(JpegStep::SaveMarkers, data);
}

void JpegDecompressor::read_header() {
    JpegStepData data = step_data();
    run(JpegStep::ReadHeader, data);
}

void JpegDecompressor::start() {
    JpegStepData data = step_data();
    run(JpegStep::StartDecompress, data);
}

bool JpegDecompressor::read_scanline(JSAMPROW row) {
    JpegStepData data = step_data();
    data.row = row;
    run(JpegStep::ReadScanline, data);
    return data.rows_done == 1;
}

}  // namespace vardelo
