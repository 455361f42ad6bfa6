#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include <jpeglib.h>

namespace vardelo {

// libjpeg reports a fatal error by calling error_exit, which must never return.
// Ours records what went wrong and jumps back to the boundary that
// run_jpeg_step set up; the boundary then throws. Warnings are dropped:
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

// Every library call that can end in error_exit, as a closed list. The code
// that runs between setjmp and the jump is the one switch over this list in
// jpeg_error_guard.cpp, which touches nothing but the library and the plain
// data below: no caller can place an object with a destructor in the region
// that the jump leaves, because no caller's code runs there.
enum class JpegStep : std::uint8_t {
    CreateDecompress,
    ReadFromStdio,
    SaveMarkers,
    ReadHeader,
    StartDecompress,
    ReadScanline,
    CreateCompress,
    SetDefaults,
    SetQuality,
    SimpleProgression,
    SetColourSpace,
    WriteMarker,
    StartCompress,
    WriteScanline,
    FinishCompress,
};

// The arguments and the result of one step. Trivial, so that the jump can
// abandon it without skipping any cleanup.
struct JpegStepData {
    j_common_ptr library;
    std::FILE* source;
    JSAMPROW row;
    int number;
    unsigned int length;
    boolean flag;
    JDIMENSION rows_done;
};
static_assert(std::is_trivial_v<JpegStepData> && std::is_standard_layout_v<JpegStepData>);
static_assert(std::is_trivially_destructible_v<JpegErrorState>);

// Fills state with the library's standard error manager, then replaces its
// fatal-error and message hooks. The state must stay at its address for as long
// as the library object that points at it.
jpeg_error_mgr* install_jpeg_error_state(JpegErrorState& state);

// Runs one step behind the error boundary. A fatal library error, or a
// failure raised by one of our callbacks, becomes an exception here, after the
// jump has left every library frame: ImageTooLarge when the refusal was on
// account of size or memory, MalformedImage otherwise.
void run_jpeg_step(JpegErrorState& state, JpegStep step, JpegStepData& data);

// Ends the current library call with a failure of our own, from inside a
// callback that the library called (a data source, destination or progress
// monitor). Jumps back to the boundary; never returns. A callback calls it
// only with no object of its own left alive.
[[noreturn]] void fail_jpeg_call(j_common_ptr library, const char* reason, bool over_limit);

}  // namespace vardelo
