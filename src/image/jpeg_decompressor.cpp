#include "image/jpeg_decompressor.h"

namespace vardelo {

namespace {

void refuse_endless_scans(j_common_ptr library) {
    const auto* info = reinterpret_cast<const jpeg_decompress_struct*>(library);
    if (info->input_scan_number > kMaxJpegScans) {
        fail_jpeg_call(library, "the file has more scans than any encoder writes", false);
    }
}

}  // namespace

JpegDecompressor::DestroyedOnExit::~DestroyedOnExit() {
    // Safe on a struct that was never created or only partly: the library
    // checks for its memory manager first.
    jpeg_destroy_decompress(&info);
}

JpegDecompressor::JpegDecompressor(std::FILE* source) {
    jpeg_decompress_struct& library = library_.info;
    library.err = install_jpeg_error_state(errors_);
    call([&] { jpeg_create_decompress(&library); });
    library.mem->max_memory_to_use = static_cast<long>(kJpegLibraryMemoryLimit);
    progress_.progress_monitor = refuse_endless_scans;
    library.progress = &progress_;
    call([&] { jpeg_stdio_src(&library, source); });
}

}  // namespace vardelo
