#include "image/jpeg_compressor.h"

namespace vardelo {

JpegCompressor::DestroyedOnExit::~DestroyedOnExit() {
    // Safe on a struct that was never created or only partly: the library
    // checks for its memory manager first.
    jpeg_destroy_compress(&info);
}

JpegCompressor::JpegCompressor() {
    jpeg_compress_struct& library = library_.info;
    library.err = install_jpeg_error_state(errors_);
    call([&] { jpeg_create_compress(&library); });
    library.dest = destination_.manager();
}

}  // namespace vardelo
