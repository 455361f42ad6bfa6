// The assembly of an ICC profile from APP2 bodies, and little CMS's reading
// of what it gives. The input is cut at every FF E2 (an APP2 marker) and the
// two length bytes after it are passed over, so a JPEG file gives its own
// APP2 bodies (the last one runs on to the end of the file).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "image/bitmap.h"
#include "image/icc_profile_chunks.h"
#include "image/srgb_conversion.h"

namespace vardelo::fuzzing {
namespace {

std::vector<std::span<const std::uint8_t>> app2_bodies(std::span<const std::uint8_t> input) {
    std::vector<std::span<const std::uint8_t>> bodies;
    constexpr std::uint8_t kMarker[] = {0xFF, 0xE2};
    auto at = std::search(input.begin(), input.end(), kMarker, kMarker + 2);
    while (at != input.end()) {
        const auto next = std::search(at + 2, input.end(), kMarker, kMarker + 2);
        const auto start = std::min(at + 4, next);
        bodies.emplace_back(start, next);
        at = next;
    }
    return bodies;
}

void convert_a_few_pixels(const std::vector<std::uint8_t>& profile, InkModel model) {
    const auto conversion = SrgbConversion::from_profile(profile, model);
    if (!conversion) return;
    Bitmap image = Bitmap::blank(3, 2, model == InkModel::Rgb ? Bitmap::Format::Rgb24 : Bitmap::Format::Cmyk32);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 41);
    const Bitmap converted = conversion->to_srgb(image);
    require(converted.width == 3 && converted.height == 2 && converted.format == Bitmap::Format::Rgb24 &&
                converted.pixels.size() == 18,
            "a conversion to sRGB keeps the size and gives RGB");
}

}  // namespace
}  // namespace vardelo::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vardelo;
    using namespace vardelo::fuzzing;
    const std::vector<std::uint8_t> profile = assemble_icc_profile(app2_bodies(std::span(data, size)));
    require(profile.size() <= size, "a profile is made of the input's own bytes");
    convert_a_few_pixels(profile, InkModel::Rgb);
    convert_a_few_pixels(profile, InkModel::Cmyk);
    return 0;
}
