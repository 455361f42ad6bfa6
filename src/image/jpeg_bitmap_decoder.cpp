#include <algorithm>

#include "image/jpeg_codec.h"

namespace vardelo {

namespace {

class BitmapCollector final : public RgbRowSink {
public:
    void start(int width, int height) override {
        bitmap_ = Bitmap::blank(width, height, Bitmap::Format::Rgb24);
        next_row_ = 0;
    }

    void row(const std::uint8_t* rgb) override {
        if (next_row_ >= bitmap_.height) return;
        const auto target = bitmap_.row(next_row_++);
        std::copy_n(rgb, target.size(), target.begin());
    }

    std::uint64_t bytes_held(int width, int height) const override {
        return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 3;
    }

    Bitmap take() { return std::move(bitmap_); }

private:
    Bitmap bitmap_;
    int next_row_ = 0;
};

}  // namespace

Bitmap decode_jpeg_to_bitmap(const std::string& path, const JpegDecodeOptions& options) {
    BitmapCollector collector;
    decode_jpeg(path, options, collector);
    return collector.take();
}

}  // namespace vardelo
