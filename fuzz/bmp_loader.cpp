// The bitmap reader as intake, conversion and preview use it: the whole-file
// decoder, the loader with its file-size caps, and the reduction of what it
// gives. Only the reader's own refusals may end an input.

#include <cstddef>
#include <cstdint>
#include <span>

#include "batch/source_decoding.h"
#include "fuzz_check.h"
#include "image/bmp_reader.h"
#include "image/image_errors.h"
#include "input_file.h"

namespace vardelo::fuzzing {
namespace {

void check_bitmap(const Bitmap& bitmap) {
    if (bitmap.empty()) return;
    require(bitmap.pixels.size() == bitmap.stride() * static_cast<std::size_t>(bitmap.height),
            "the bitmap's pixels fill exactly its size");
    require(bitmap.format == Bitmap::Format::Rgb24 || bitmap.palette.size() <= 256,
            "a palette has at most 256 entries");
    const Bitmap rgb = to_rgb24(bitmap);
    require(rgb.width == bitmap.width && rgb.height == bitmap.height, "the 24-bit copy keeps the size");
}

template <typename Decode>
void refused_or_checked(Decode decode) {
    try {
        check_bitmap(decode());
    } catch (const MalformedImage&) {
    } catch (const ImageTooLarge&) {
    }
}

}  // namespace
}  // namespace vardelo::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vardelo;
    using namespace vardelo::fuzzing;
    refused_or_checked([&] { return decode_bmp(std::span(data, size), 3); });
    InputFile file;
    const std::string& path = file.hold(data, size);
    refused_or_checked([&] { return load_bmp(path); });
    refused_or_checked([&] {
        const Bitmap reduced = decode_reduced_bmp(path, TargetSize{64, 48});
        require(reduced.width <= 64 && reduced.height <= 48, "the reduction never enlarges past its target");
        return reduced;
    });
    return 0;
}
