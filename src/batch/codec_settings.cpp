/*
 * Picks the JPEG quality from three options; the last checked one wins, so lowest and best checked
 * gives 90.
 */
#include "batch/codec_settings.h"

namespace vardelo {

int jpeg_quality(const std::array<bool, 3>& quality_checked) {
    constexpr std::array<int, 3> kQualities{50, 70, 90};
    int quality = 90;
    for (std::size_t i = 0; i < kQualities.size(); ++i) {
        if (quality_checked[i]) quality = kQualities[i];
    }
    return quality;
}

}  // namespace vardelo
