#include <algorithm>
#include <utility>

#include "image/jpeg_codec.h"
#include "image/seen_image.h"

namespace vardelo {

namespace {

class BitmapCollector final : public DecodedRowSink {
public:
    void start(DecodedFrame& frame) override {
        bitmap_ = Bitmap::blank(frame.width, frame.height, frame.format);
        orientation_ = frame.orientation;
        colour_ = std::move(frame.colour);
        next_row_ = 0;
    }

    void row(const std::uint8_t* pixels) override {
        if (next_row_ >= bitmap_.height) return;
        const auto target = bitmap_.row(next_row_++);
        std::copy_n(pixels, target.size(), target.begin());
    }

    // The collected image and, while it is converted or turned, the 24-bit
    // copy made from it; one step at a time, so never more than two at once.
    std::uint64_t bytes_held(const DecodedFrame& frame) const override {
        const bool copied = frame.colour.has_value() || frame.orientation != Orientation::Upright;
        const std::uint64_t per_pixel = Bitmap::bytes_per_pixel_of(frame.format) + (copied ? 3 : 0);
        return static_cast<std::uint64_t>(frame.width) * static_cast<std::uint64_t>(frame.height) * per_pixel;
    }

    Bitmap take_as_seen() { return as_seen(std::move(bitmap_), colour_, orientation_); }

private:
    Bitmap bitmap_;
    Orientation orientation_ = Orientation::Upright;
    std::optional<SrgbConversion> colour_;
    int next_row_ = 0;
};

}  // namespace

Bitmap decode_jpeg_to_bitmap(const std::string& path, const JpegDecodeOptions& options) {
    BitmapCollector collector;
    decode_jpeg(path, options, collector);
    return collector.take_as_seen();
}

}  // namespace vardelo
