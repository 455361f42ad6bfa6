/*
 * Drives a libjpeg compressor that writes into memory: each method packs its arguments into a
 * fresh JpegStepData and passes one step to run_jpeg_step with the shared error state, so every
 * library failure is handled at that boundary. The constructor installs the error handler, creates
 * the struct and attaches the memory destination; markers go between start and the first row.
 */
#include "image/jpeg_compressor.h"

namespace vardelo {

JpegCompressor::DestroyedOnExit::~DestroyedOnExit() {
    // Safe on a struct that was never created or only partly: the library
    // checks for its memory manager first.
    jpeg_destroy_compress(&info);
}

JpegCompressor::JpegCompressor() {
    jpeg_compress_struct& library = library_.info;
    // The error manager is set before creation, since creating the struct reports failures through
    // it.
    library.err = install_jpeg_error_state(errors_);
    JpegStepData data = step_data();
    run(JpegStep::CreateCompress, data);
    // Set only after creation, which clears the struct apart from its error manager and client
    // data.
    library.dest = destination_.manager();
}

JpegStepData JpegCompressor::step_data() {
    JpegStepData data{};
    data.library = reinterpret_cast<j_common_ptr>(&library_.info);
    return data;
}

void JpegCompressor::run(JpegStep step, JpegStepData& data) { run_jpeg_step(errors_, step, data); }

void JpegCompressor::set_defaults() {
    JpegStepData data = step_data();
    run(JpegStep::SetDefaults, data);
}

void JpegCompressor::set_quality(int quality, bool force_baseline) {
    JpegStepData data = step_data();
    data.number = quality;
    // The library takes its own boolean, not bool.
    data.flag = force_baseline ? TRUE : FALSE;
    run(JpegStep::SetQuality, data);
}

void JpegCompressor::simple_progression() {
    JpegStepData data = step_data();
    run(JpegStep::SimpleProgression, data);
}

void JpegCompressor::set_colour_space(J_COLOR_SPACE colour_space) {
    JpegStepData data = step_data();
    data.number = static_cast<int>(colour_space);
    run(JpegStep::SetColourSpace, data);
}

void JpegCompressor::write_marker(int marker_code, const std::uint8_t* body, unsigned int length) {
    JpegStepData data = step_data();
    data.number = marker_code;
    // The library only reads the body; the step's row pointer carries it.
    data.row = const_cast<JSAMPROW>(body);
    data.length = length;
    run(JpegStep::WriteMarker, data);
}

void JpegCompressor::start(bool write_all_tables) {
    JpegStepData data = step_data();
    data.flag = write_all_tables ? TRUE : FALSE;
    run(JpegStep::StartCompress, data);
}

void JpegCompressor::write_scanline(JSAMPROW row) {
    JpegStepData data = step_data();
    data.row = row;
    run(JpegStep::WriteScanline, data);
}

void JpegCompressor::finish() {
    JpegStepData data = step_data();
    run(JpegStep::FinishCompress, data);
}

}  // namespace vardelo
