#include "image/jpeg_markers.h"

#include "image/exif_orientation.h"

namespace vardelo {

namespace {

constexpr int kApp1 = JPEG_APP0 + 1;
constexpr int kApp2 = JPEG_APP0 + 2;
// A segment's length field is 16 bits, so no body is longer; the library keeps
// no more than the file holds.
constexpr unsigned kWholeSegment = 0xFFFF;

}  // namespace

void keep_appearance_markers(JpegDecompressor& decompressor, bool with_profile) {
    decompressor.save_markers(kApp1, kWholeSegment);
    if (with_profile) decompressor.save_markers(kApp2, kWholeSegment);
}

std::vector<std::span<const std::uint8_t>> kept_marker_bodies(const jpeg_decompress_struct& info, int marker_code) {
    std::vector<std::span<const std::uint8_t>> bodies;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker != marker_code || marker->data == nullptr) continue;
        bodies.emplace_back(marker->data, marker->data_length);
    }
    return bodies;
}

Orientation kept_exif_orientation(const jpeg_decompress_struct& info) {
    for (const auto& body : kept_marker_bodies(info, kApp1)) {
        if (is_exif_block(body)) return exif_orientation(body);
    }
    return Orientation::Upright;
}

}  // namespace vardelo
