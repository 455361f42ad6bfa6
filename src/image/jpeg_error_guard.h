#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace vardelo {

// libjpeg reports a fatal error by calling error_exit, which must never return.
// Ours records what went wrong and jumps back to the boundary that
// call_jpeg_library set up; the boundary then throws. Warnings are dropped:
// corrupt data that the library can step over, and a file that ends early,
// still give an image.
struct JpegErrorState {
    // First member, so that the library's pointer to it leads back to the
    // whole state.
    jpeg_error_mgr manager{};
    std::jmp_buf boundary{};
    bool over_limit = false;
    char message[JMSG_LENGTH_MAX] = {};
};

// Fills state with the library's standard error manager, then replaces its
// fatal-error and message hooks. The state must stay at its address for as long
// as the library object that points at it.
jpeg_error_mgr* install_jpeg_error_state(JpegErrorState& state);

// Ends the current library call with a failure of our own, from inside a
// callback that the library called (a data source, destination or progress
// monitor). Jumps back to the boundary; never returns.
[[noreturn]] void fail_jpeg_call(j_common_ptr library, const char* reason, bool over_limit);

// Throws the failure recorded in state: ImageTooLarge when the library or one
// of our callbacks refused on account of size or memory, MalformedImage
// otherwise.
[[noreturn]] void throw_jpeg_failure(const JpegErrorState& state);

namespace jpeg_detail {

// error_exit lands here by longjmp. Nothing in this frame has a destructor, and
// the call itself may only call into the library and touch plain data, so the
// jump skips no C++ cleanup.
template <typename LibraryCall>
bool completes_without_error(JpegErrorState& state, LibraryCall& call) {
    if (setjmp(state.boundary) != 0) return false;
    call();
    return true;
}

}  // namespace jpeg_detail

// Runs call, which must do nothing but call libjpeg functions and write plain
// values that it captured by reference, behind the error boundary. A fatal
// library error becomes an exception here, after the jump has left every
// library frame.
template <typename LibraryCall>
void call_jpeg_library(JpegErrorState& state, LibraryCall&& call) {
    if (!jpeg_detail::completes_without_error(state, call)) throw_jpeg_failure(state);
}

}  // namespace vardelo
