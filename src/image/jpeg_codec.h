#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "image/decode_budget.h"
#include "image/orientation.h"
#include "image/srgb_conversion.h"

namespace vardelo {

struct ImageSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// What the markers before a JPEG file's first scan tell: the size of the
// frame as stored and how the camera says it is to be turned to be seen.
struct JpegHeader {
    ImageSize stored;
    Orientation orientation = Orientation::Upright;
    // The size a viewer shows: width and height exchanged for orientations 5-8.
    ImageSize upright() const;
};

// Reads a JPEG file's markers up to the start of its first scan: the frame's
// size and the EXIF orientation. No pixel is decoded, so the cost does not grow
// with the file. A file of zero bytes gives 0 x 0. A missing or broken EXIF
// block is upright and never a failure. Throws FileError (missing, unreadable,
// not a regular file), MalformedImage, or ImageTooLarge when a side is past the
// library's limit of 65500 pixels.
JpegHeader read_jpeg_header(const std::string& path);

// The upright size of read_jpeg_header: what the file list shows.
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

// What a decoder tells its sink before the first row.
struct DecodedFrame {
    int width = 0;   // as stored
    int height = 0;
    // The layout of each row: Rgb24, or Cmyk32 for a print image whose own
    // profile will turn its inks into sRGB.
    Bitmap::Format format = Bitmap::Format::Rgb24;
    // How the stored image is to be turned to be seen.
    Orientation orientation = Orientation::Upright;
    // The conversion of the file's embedded profile to sRGB, when it has a
    // usable one that fits its pixels. Grayscale images never get one.
    std::optional<SrgbConversion> colour;
};

// Receives a decoded image one scanline at a time, top row first.
class DecodedRowSink {
public:
    virtual ~DecodedRowSink() = default;
    // Called once, after the header was read, the size approved by the pixel
    // budget and the library's buffers set up, before the first row. The sink
    // may take the frame's colour conversion.
    virtual void start(DecodedFrame& frame) = 0;
    // One row of width pixels in the frame's format. A grayscale, quantised
    // source arrives already expanded to RGB, and so does a CMYK one with no
    // usable profile.
    virtual void row(const std::uint8_t* pixels) = 0;
    // The most bytes the sink will hold for the frame (its size, format,
    // orientation and colour conversion known, no row decoded yet), counted
    // with the decoder's own buffers against the memory budget before
    // anything is allocated.
    virtual std::uint64_t bytes_held(const DecodedFrame& frame) const = 0;
};

// Decodes a whole JPEG file at full size, streaming its rows into sink.
// Corrupt data that the library can step over, and a file that ends early, are
// decoded as far as they go (warnings are ignored). Four-component files (CMYK,
// YCCK; inverted where an Adobe marker says so) arrive as inks when their own
// profile can convert them, otherwise converted to RGB without one.
// Throws FileError, MalformedImage (a fatal library error, including a file of
// zero bytes or with no image) or ImageTooLarge. Before any pixel buffer
// exists, the header is checked against the pixel budget, against what the
// file's size can code at all, and, with the sink's share, against the memory
// budget of options.limits; while the scans are read, against the limit on the
// blocks they pass over. Whatever sink throws passes through; the decoder and
// the file are released either way.
void decode_jpeg(const std::string& path, const JpegDecodeOptions& options, DecodedRowSink& sink);

// Decodes a whole JPEG file into a 24-bit bitmap as a viewer shows it, in
// sRGB and upright (the preview's use).
Bitmap decode_jpeg_to_bitmap(const std::string& path, const JpegDecodeOptions& options);

// Encodes a bitmap (expanded to 24-bit through its palette where it has one) as
// a baseline JFIF file: jpeg_set_defaults, float forward DCT, the given quality
// with force_baseline, all tables written, no other markers. Throws
// MalformedImage for an empty bitmap (nothing is written) or one whose pixels do
// not fill its size, ImageTooLarge past the library's side limit.
std::vector<std::uint8_t> encode_jpeg(const Bitmap& bitmap, int quality);

}  // namespace vardelo
