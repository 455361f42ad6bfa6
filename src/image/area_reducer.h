#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap.h"

namespace vardelo {

// Reduces an RGB image (or the inks of a CMYK one) by area averaging while its
// rows arrive one by one, so the whole source never has to be held. Each output pixel is the average of
// the source area it covers, partial pixels at its edges counted by their
// exact fractional share, rounded once. The target is never larger than the
// source on either axis.
class AreaReducer {
public:
    // format is Rgb24 or Cmyk32: the layout of the rows and of the result.
    // Throws std::invalid_argument for a non-positive size, a target larger
    // than the source or a palette format.
    AreaReducer(int source_width, int source_height, int target_width, int target_height,
                Bitmap::Format format = Bitmap::Format::Rgb24);

    // One source row of source_width pixels in the reducer's format, top row
    // first.
    void add_row(const std::uint8_t* pixels);

    // The reduced image; valid once every source row was added.
    bool complete() const { return rows_added_ == source_height_; }
    Bitmap take_result();

private:
    // Lengths along one axis in units that make both pixel sizes whole: the
    // axis is source_size * source_pixel = target_size * target_pixel units
    // long, with the two sizes divided by their greatest common divisor.
    struct AxisUnits {
        std::int64_t source_pixel = 1;
        std::int64_t target_pixel = 1;
    };
    static AxisUnits axis_units(int source_size, int target_size);

    // Target pixel j of a row is the weighted sum of the source pixels from
    // first[j] on, count[j] of them, whose weights stand one after the other
    // in weights. The weights of one target pixel add up to its length.
    struct ColumnMap {
        std::vector<int> first;
        std::vector<int> count;
        std::vector<std::uint32_t> weights;
    };
    static ColumnMap map_columns(int source_width, int target_width, AxisUnits units);

    template <std::size_t Channels>
    void sum_row_horizontally(const std::uint8_t* pixels);
    void accumulate(std::int64_t weight);
    void emit_row();

    int source_width_;
    int source_height_;
    std::size_t channels_;
    bool identity_;
    AxisUnits horizontal_units_;
    AxisUnits vertical_units_;
    ColumnMap columns_;
    std::uint64_t divisor_ = 1;  // the area of one target pixel in units squared
    int rows_added_ = 0;
    int rows_emitted_ = 0;
    std::vector<std::uint64_t> row_sums_;     // one source row after the horizontal pass
    std::vector<std::uint64_t> target_sums_;  // the target row being filled
    Bitmap result_;
};

// Reduces a whole bitmap (a palette image through its palette) to target size.
Bitmap reduce_bitmap(const Bitmap& source, int target_width, int target_height);

}  // namespace vardelo
