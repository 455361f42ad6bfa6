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
    std::longjmp(state.boundary, 1);
}

[[noreturn]] void record_library_error_and_jump(j_common_ptr library) {
    JpegErrorState& state = state_of(library);
    (*library->err->format_message)(library, state.message);
    state.over_limit = means_over_limit(library->err->msg_code);
    jump_to_boundary(state);
}

void ignore_message(j_common_ptr, int) {}

}  // namespace

jpeg_error_mgr* install_jpeg_error_state(JpegErrorState& state) {
    jpeg_error_mgr* manager = jpeg_std_error(&state.manager);
    manager->error_exit = record_library_error_and_jump;
    manager->emit_message = ignore_message;
    return manager;
}

void fail_jpeg_call(j_common_ptr library, const char* reason, bool over_limit) {
    JpegErrorState& state = state_of(library);
    std::strncpy(state.message, reason, sizeof state.message - 1);
    state.message[sizeof state.message - 1] = '\0';
    state.over_limit = over_limit;
    jump_to_boundary(state);
}

void throw_jpeg_failure(const JpegErrorState& state) {
    const std::string message = std::string("JPEG library: ") + state.message;
    if (state.over_limit) throw ImageTooLarge(message);
    throw MalformedImage(message);
}

}  // namespace vardelo
