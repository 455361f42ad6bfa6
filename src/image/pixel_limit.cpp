/*
 * Refuses images over 2^30 pixels from their sides alone: 32768 × 32768 passes, while 32768 ×
 * 32769 throws.
 */
#include "image/pixel_limit.h"

#include <string>

#include "image/image_errors.h"

namespace vardelo {

void check_pixel_budget(std::uint64_t width, std::uint64_t height) {
    if (width * height > kMaxImagePixels) {
        throw ImageTooLarge("image of " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels is over the limit of " + std::to_string(kMaxImagePixels) +
                            " pixels");
    }
}

}  // namespace vardelo
