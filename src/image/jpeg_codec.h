#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "image/decode_budget.h"

namespace vardelo {

struct ImageSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// Reads a JPEG file's markers up to the start of its first scan and returns the
// frame's size. No pixel is decoded, so the cost does not grow with the file.
// A file of zero bytes gives 0 x 0. Throws FileError (missing, unreadable, not
// a regular file), MalformedImage, or ImageTooLarge when a side is past the
// library's limit of 65500 pixels.
ImageSize probe_jpeg(const std::string& path);

// Accurate: the conversion's settings (float inverse DCT, block smoothing,
// Floyd-Steinberg two-pass quantisation where colours are quantised).
// Fast: the preview's settings (fast integer inverse DCT, ordered one-pass
// dithering where colours are quantised).
enum class JpegDecodeMode { Accurate, Fast };

struct JpegDecodeOptions {
    JpegDecodeMode mode = JpegDecodeMode::Accurate;
    // True when the screen had 256 colours or fewer at program start; colours
    // are then quantised to 236 for colour sources too.
    bool screen_has_palette = false;
    DecodeLimits limits{};
};

// Receives a decoded image one scanline at a time, top row first.
class RgbRowSink {
public:
    virtual ~RgbRowSink() = default;
    // Called once, after the header was read, the size approved by the pixel
    // budget and the library's buffers set up, before the first row.
    virtual void start(int width, int height) = 0;
    // One row of width R, G, B triples. A grayscale, quantised or CMYK source
    // arrives already expanded to RGB.
    virtual void row(const std::uint8_t* rgb) = 0;
    // The most bytes the sink will hold for an image of this size, counted
    // with the decoder's own buffers against the memory budget before
    // anything is allocated.
    virtual std::uint64_t bytes_held(int width, int height) const = 0;
};

// Decodes a whole JPEG file at full size, streaming its rows into sink.
// Corrupt data that the library can step over, and a file that ends early, are
// decoded as far as they go (warnings are ignored). Four-component files (CMYK,
// YCCK) are converted to RGB, inverted CMYK where an Adobe marker says so.
// Throws FileError, MalformedImage (a fatal library error, including a file of
// zero bytes or with no image) or ImageTooLarge. Before any pixel buffer
// exists, the header is checked against the pixel budget, against what the
// file's size can code at all, and, with the sink's share, against the memory
// budget of options.limits; while the scans are read, against the limit on the
// blocks they pass over. Whatever sink throws passes through; the decoder and
// the file are released either way.
void decode_jpeg(const std::string& path, const JpegDecodeOptions& options, RgbRowSink& sink);

// Decodes a whole JPEG file into a 24-bit bitmap (the preview's use).
Bitmap decode_jpeg_to_bitmap(const std::string& path, const JpegDecodeOptions& options);

// Encodes a bitmap (expanded to 24-bit through its palette where it has one) as
// a baseline JFIF file: jpeg_set_defaults, float forward DCT, the given quality
// with force_baseline, all tables written, no other markers. Throws
// MalformedImage for an empty bitmap (nothing is written) or one whose pixels do
// not fill its size, ImageTooLarge past the library's side limit.
std::vector<std::uint8_t> encode_jpeg(const Bitmap& bitmap, int quality);

}  // namespace vardelo
