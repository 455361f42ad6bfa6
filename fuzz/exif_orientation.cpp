// The EXIF orientation reader, on its own over any bytes taken as an APP1
// body, and inside the header probe when the input is a JPEG file. Whatever
// the input, the result is one of the eight orientations and nothing outside
// the bytes is read (the sanitizers see to that).

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "image/exif_orientation.h"
#include "image/image_errors.h"
#include "image/jpeg_codec.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vardelo;
    using namespace vardelo::fuzzing;
    const int value = static_cast<int>(exif_orientation(std::span(data, size)));
    require(value >= 1 && value <= 8, "an orientation is one of the eight");
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return 0;
    InputFile file;
    try {
        const JpegHeader header = read_jpeg_header(file.hold(data, size));
        const ImageSize upright = header.upright();
        const auto area = [](ImageSize size) { return std::int64_t{size.width} * size.height; };
        require(area(upright) == area(header.stored), "turning a picture keeps its area");
    } catch (const MalformedImage&) {
    } catch (const ImageTooLarge&) {
    }
    return 0;
}
