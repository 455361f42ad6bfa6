#include "batch/source_decoding.h"

#include <algorithm>
#include <memory>

#include "image/area_reducer.h"
#include "image/bmp_reader.h"
#include "image/image_errors.h"
#include "image/jpeg_codec.h"

namespace vardelo {

namespace {

TargetSize clamped_target(std::optional<TargetSize> target, int width, int height) {
    if (width <= 0 || height <= 0) throw MalformedImage("the image has no pixels");
    if (!target) return {width, height};
    return {std::clamp(target->width, 1, width), std::clamp(target->height, 1, height)};
}

class ReducingSink : public RgbRowSink {
public:
    explicit ReducingSink(std::optional<TargetSize> target) : target_(target) {}

    void start(int width, int height) override {
        const TargetSize size = clamped_target(target_, width, height);
        reducer_ = std::make_unique<AreaReducer>(width, height, size.width, size.height);
    }
    void row(const std::uint8_t* rgb) override { reducer_->add_row(rgb); }

    // The reduced image, and the sums and column weights of one source row.
    std::uint64_t bytes_held(int width, int height) const override {
        const TargetSize size = clamped_target(target_, std::max(width, 1), std::max(height, 1));
        const auto source_width = static_cast<std::uint64_t>(width);
        const auto target_width = static_cast<std::uint64_t>(size.width);
        return target_width * static_cast<std::uint64_t>(size.height) * 3 + (source_width + target_width) * 48;
    }

    Bitmap result() {
        if (!reducer_) throw MalformedImage("the decoder delivered no image");
        return reducer_->take_result();
    }

private:
    std::optional<TargetSize> target_;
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
    // The reduced copy takes at most three bytes for every source pixel.
    const Bitmap source = load_bmp(path, 3);
    const TargetSize size = clamped_target(target, source.width, source.height);
    return reduce_bitmap(source, size.width, size.height);
}

}  // namespace vardelo
