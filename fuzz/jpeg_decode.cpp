// The JPEG header probe of intake, then the whole decode in the conversion's
// mode (reduced on the way), in the palette screen's, and in the preview's.
// Only the codec's own refusals may end an input; a decode that ends must have
// delivered every row of the size it announced.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "batch/source_decoding.h"
#include "fuzz_check.h"
#include "image/image_errors.h"
#include "image/jpeg_codec.h"
#include "input_file.h"

namespace vardelo::fuzzing {
namespace {

template <typename Work>
void refused_or_done(Work work) {
    try {
        work();
    } catch (const MalformedImage&) {
    } catch (const ImageTooLarge&) {
    }
}

void check_reduced(const Bitmap& bitmap, std::optional<ImageSize> probed) {
    require(bitmap.pixels.size() == bitmap.stride() * static_cast<std::size_t>(bitmap.height),
            "the reduced image's pixels fill exactly its size");
    require(bitmap.width >= 1 && bitmap.width <= 200 && bitmap.height >= 1 && bitmap.height <= 200,
            "the reduction stays within its target");
    if (probed) {
        require(bitmap.width <= probed->width && bitmap.height <= probed->height,
                "the reduction never enlarges the probed size");
    }
}

}  // namespace
}  // namespace vardelo::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vardelo;
    using namespace vardelo::fuzzing;
    InputFile file;
    const std::string& path = file.hold(data, size);
    std::optional<ImageSize> probed;
    refused_or_done([&] { probed = probe_jpeg(path); });
    for (const bool palette : {false, true}) {
        refused_or_done([&] { check_reduced(decode_reduced_jpeg(path, TargetSize{200, 200}, palette), probed); });
    }
    refused_or_done([&] {
        const Bitmap preview = decode_jpeg_to_bitmap(path, JpegDecodeOptions{JpegDecodeMode::Fast, true});
        require(preview.pixels.size() == preview.stride() * static_cast<std::size_t>(preview.height),
                "the preview's pixels fill exactly its size");
        if (probed) {
            require(preview.width == probed->width && preview.height == probed->height,
                    "the decode has the size the probe read");
        }
    });
    return 0;
}
