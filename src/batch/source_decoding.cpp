#include "batch/source_decoding.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "image/area_reducer.h"
#include "image/bmp_reader.h"
#include "image/image_errors.h"
#include "image/jpeg_codec.h"
#include "image/seen_image.h"

namespace vardelo {

namespace {

TargetSize clamped_target(std::optional<TargetSize> target, int width, int height) {
    if (width <= 0 || height <= 0) throw MalformedImage("the image has no pixels");
    if (!target) return {width, height};
    return {std::clamp(target->width, 1, width), std::clamp(target->height, 1, height)};
}

// The target as the stored pixels see it: the row's cells hold the upright
// size, so a picture stored on its side is reduced to the exchanged sides and
// turned afterwards, while it is small.
std::optional<TargetSize> stored_target(std::optional<TargetSize> upright, Orientation orientation) {
    if (!upright || !swaps_sides(orientation)) return upright;
    return TargetSize{upright->height, upright->width};
}

class ReducingSink : public DecodedRowSink {
public:
    explicit ReducingSink(std::optional<TargetSize> target) : target_(target) {}

    void start(DecodedFrame& frame) override {
        orientation_ = frame.orientation;
        colour_ = std::move(frame.colour);
        const TargetSize size = clamped_target(stored_target(target_, orientation_), frame.width, frame.height);
        reducer_ = std::make_unique<AreaReducer>(frame.width, frame.height, size.width, size.height, frame.format);
    }
    void row(const std::uint8_t* pixels) override { reducer_->add_row(pixels); }

    // The reduced image, the copies that converting and turning it make, and
    // the sums and column weights of one source row.
    std::uint64_t bytes_held(const DecodedFrame& frame) const override {
        const TargetSize size = clamped_target(stored_target(target_, frame.orientation), std::max(frame.width, 1),
                                               std::max(frame.height, 1));
        const auto source_width = static_cast<std::uint64_t>(frame.width);
        const auto target_width = static_cast<std::uint64_t>(size.width);
        const std::uint64_t per_pixel = Bitmap::bytes_per_pixel_of(frame.format) + 6;
        return target_width * static_cast<std::uint64_t>(size.height) * per_pixel + (source_width + target_width) * 64;
    }

    Bitmap result() {
        if (!reducer_) throw MalformedImage("the decoder delivered no image");
        return as_seen(reducer_->take_result(), colour_, orientation_);
    }

private:
    std::optional<TargetSize> target_;
    Orientation orientation_ = Orientation::Upright;
    std::optional<SrgbConversion> colour_;
    std::unique_ptr<AreaReducer> reducer_;
};

}  // namespace

Bitmap decode_reduced_jpeg(const std::string& path, std::optional<TargetSize> target,
                           bool screen_has_palette) {
    ReducingSink sink(target);
    decode_jpeg(path, {JpegDecodeMode::Accurate, screen_has_palette}, sink);
    return sink.result();
}

Bitmap decode_reduced_bmp(const std::string& path, std::optional<TargetSize> target) {
    // The reduced copy and its colour-converted copy take at most six bytes
    // for every source pixel.
    const BmpImage source = load_bmp_image(path, 6);
    const TargetSize size = clamped_target(target, source.bitmap.width, source.bitmap.height);
    return as_seen(reduce_bitmap(source.bitmap, size.width, size.height),
                   SrgbConversion::from_profile(source.icc_profile, InkModel::Rgb), Orientation::Upright);
}

}  // namespace vardelo
