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
