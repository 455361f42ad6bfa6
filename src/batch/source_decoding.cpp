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
    const BmpImage source = load_bmp_image(path);
    const TargetSize size = clamped_target(target, source.bitmap.width, source.bitmap.height);
    return as_seen(reduce_bitmap(source.bitmap, size.width, size.height),
                   SrgbConversion::from_profile(source.icc_profile, InkModel::Rgb), Orientation::Upright);
}

}  // namespace vardelo
