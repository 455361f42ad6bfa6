/*
 * Turns libjpeg's fatal errors into C++ exceptions with setjmp and longjmp. run_jpeg_step sets the
 * boundary and runs one step through the switch in perform. The library's error_exit, or
 * fail_jpeg_call from one of our callbacks, records a message and a size flag in the
 * JpegErrorState and jumps back. The boundary then throws once no library frame is left. The state
 * is found from the library object through its err pointer, so install_jpeg_error_state must have
 * run on that object. The jump lands on the boundary set by the latest run_jpeg_step, so
 * fail_jpeg_call belongs only inside a step.
 */
#include "image/jpeg_error_guard.h"

#include <cstring>
#include <string>

#include <jerror.h>

#include "image/image_errors.h"

namespace vardelo {

namespace {

JpegErrorState& state_of(j_common_ptr library) {
    // The manager is the first member of a standard-layout JpegErrorState.
    return *reinterpret_cast<JpegErrorState*>(library->err);
}

// Codes by which the library refuses a valid image for its size: a side past
// its own dimension limit, or buffers past the memory bound we set.
bool means_over_limit(int message_code) {
    return message_code == JERR_IMAGE_TOO_BIG || message_code == JERR_WIDTH_OVERFLOW ||
           message_code == JERR_OUT_OF_MEMORY || message_code == JERR_NO_BACKING_STORE;
}

[[noreturn]] void jump_to_boundary(JpegErrorState& state) {
    // The value 1 makes setjmp return nonzero at the boundary, which reports the step as failed.
    std::longjmp(state.boundary, 1);
}

[[noreturn]] void record_library_error_and_jump(j_common_ptr library) {
    JpegErrorState& state = state_of(library);
    (*library->err->format_message)(library, state.message);
    state.over_limit = means_over_limit(library->err->msg_code);
    jump_to_boundary(state);
}

// Warnings and trace messages arrive here and are dropped, so they never end a step.
void ignore_message(j_common_ptr, int) {}

// These casts hold because the compress and decompress structs begin with the same fields as
// jpeg_common_struct.
j_decompress_ptr decompressor(const JpegStepData& data) { return reinterpret_cast<j_decompress_ptr>(data.library); }
j_compress_ptr compressor(const JpegStepData& data) { return reinterpret_cast<j_compress_ptr>(data.library); }

void perform(JpegStep step, JpegStepData& data) {
    switch (step) {
        case JpegStep::CreateDecompress: jpeg_create_decompress(decompressor(data)); return;
        case JpegStep::ReadFromStdio: jpeg_stdio_src(decompressor(data), data.source); return;
        case JpegStep::SaveMarkers: jpeg_save_markers(decompressor(data), data.number, data.length); return;
        // TRUE makes a stream that holds only tables, with no image, a fatal error rather than a
        // return code.
        case JpegStep::ReadHeader: jpeg_read_header(decompressor(data), TRUE); return;
        case JpegStep::StartDecompress: jpeg_start_decompress(decompressor(data)); return;
        // One row per call; rows_done is 0 or 1 and reaches the caller through data, which the
        // jump leaves intact.
        case JpegStep::ReadScanline: data.rows_done = jpeg_read_scanlines(decompressor(data), &data.row, 1); return;
        case JpegStep::CreateCompress: jpeg_create_compress(compressor(data)); return;
        case JpegStep::SetDefaults: jpeg_set_defaults(compressor(data)); return;
        case JpegStep::SetQuality: jpeg_set_quality(compressor(data), data.number, data.flag); return;
        case JpegStep::SimpleProgression: jpeg_simple_progression(compressor(data)); return;
        case JpegStep::SetColourSpace:
            jpeg_set_colorspace(compressor(data), static_cast<J_COLOR_SPACE>(data.number));
            return;
        case JpegStep::WriteMarker: jpeg_write_marker(compressor(data), data.number, data.row, data.length); return;
        case JpegStep::StartCompress: jpeg_start_compress(compressor(data), data.flag); return;
        case JpegStep::WriteScanline: data.rows_done = jpeg_write_scanlines(compressor(data), &data.row, 1); return;
        case JpegStep::FinishCompress: jpeg_finish_compress(compressor(data)); return;
    }
}

// error_exit lands here by longjmp. Neither this frame nor perform holds an
// object with a destructor, and the library's frames are plain C.
bool completes_without_error(JpegErrorState& state, JpegStep step, JpegStepData& data) {
    // setjmp returns 0 when the boundary is set and nonzero when the jump comes back, so perform
    // runs at most once per step.
    if (setjmp(state.boundary) != 0) return false;
    perform(step, data);
    return true;
}

[[noreturn]] void throw_jpeg_failure(const JpegErrorState& state) {
    // message always ends in a terminator, because format_message writes a C string and
    // fail_jpeg_call ends it explicitly.
    const std::string message = std::string("JPEG library: ") + state.message;
    if (state.over_limit) throw ImageTooLarge(message);
    throw MalformedImage(message);
}

}  // namespace

jpeg_error_mgr* install_jpeg_error_state(JpegErrorState& state) {
    // jpeg_std_error fills in every default hook and returns its argument; only the two hooks
    // below are replaced.
    jpeg_error_mgr* manager = jpeg_std_error(&state.manager);
    manager->error_exit = record_library_error_and_jump;
    manager->emit_message = ignore_message;
    return manager;
}

void fail_jpeg_call(j_common_ptr library, const char* reason, bool over_limit) {
    JpegErrorState& state = state_of(library);
    // strncpy leaves the text unterminated when reason fills the buffer, so the last byte is set
    // to the terminator on the next line.
    std::strncpy(state.message, reason, sizeof state.message - 1);
    state.message[sizeof state.message - 1] = '\0';
    state.over_limit = over_limit;
    jump_to_boundary(state);
}

void run_jpeg_step(JpegErrorState& state, JpegStep step, JpegStepData& data) {
    // The throw happens here, outside the frame that called setjmp, after the jump has already
    // left the library.
    if (!completes_without_error(state, step, data)) throw_jpeg_failure(state);
}

}  // namespace vardelo
