/*
 * Area-averages a streamed image using integer arithmetic only. Each axis is measured in units in
 * which both source and target pixels have whole lengths. map_columns works out once which source
 * pixels each target column overlaps, and by how many units. add_row sums each source row
 * horizontally into row_sums_, then adds it into target_sums_, weighted by its vertical overlap,
 * and emits a target row whenever the source rows reach that row's lower edge. emit_row divides by
 * the target pixel's area with rounding and clears the sums for the next row.
 */
#include "image/area_reducer.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace vardelo {

AreaReducer::AxisUnits AreaReducer::axis_units(int source_size, int target_size) {
    const std::int64_t divisor = std::gcd(source_size, target_size);
    // Example: 1000 source pixels to 400 target pixels, gcd 200, give a source pixel 2 units and a
    // target pixel 5, so the axis is 2000 units long either way.
    return {target_size / divisor, source_size / divisor};
}

AreaReducer::ColumnMap AreaReducer::map_columns(int source_width, int target_width, AxisUnits units) {
    ColumnMap map;
    map.first.reserve(static_cast<std::size_t>(target_width));
    map.count.reserve(static_cast<std::size_t>(target_width));
    // A target pixel adds one weight per source pixel it touches, and a source pixel is counted
    // twice only where a target boundary cuts it, so source_width + target_width bounds the count.
    map.weights.reserve(static_cast<std::size_t>(source_width) + static_cast<std::size_t>(target_width));
    for (std::int64_t j = 0; j < target_width; ++j) {
        const std::int64_t start = j * units.target_pixel;
        const std::int64_t end = start + units.target_pixel;
        // With units 2 and 5, target pixel 1 covers units 5 to 9, so first is 5 / 2 = 2 and last
        // is 9 / 2 = 4.
        const std::int64_t first = start / units.source_pixel;
        const std::int64_t last = (end - 1) / units.source_pixel;
        map.first.push_back(static_cast<int>(first));
        map.count.push_back(static_cast<int>(last - first + 1));
        for (std::int64_t i = first; i <= last; ++i) {
            // For that pixel the overlaps are 1, 2 and 2 units, which add up to its 5 units.
            const std::int64_t overlap =
                std::min(end, (i + 1) * units.source_pixel) - std::max(start, i * units.source_pixel);
            map.weights.push_back(static_cast<std::uint32_t>(overlap));
        }
    }
    return map;
}

AreaReducer::AreaReducer(int source_width, int source_height, int target_width, int target_height,
                         Bitmap::Format format)
    : source_width_(source_width),
      source_height_(source_height),
      channels_(format == Bitmap::Format::Cmyk32 ? 4 : 3),
      identity_(source_width == target_width && source_height == target_height) {
    if (format == Bitmap::Format::Indexed8) throw std::invalid_argument("area reduction averages colours, not indices");
    if (source_width <= 0 || source_height <= 0 || target_width <= 0 || target_height <= 0 ||
        target_width > source_width || target_height > source_height) {
        throw std::invalid_argument("area reduction needs a non-empty target no larger than its source");
    }
    // The sums of one target pixel reach 255 times the source area in units
    // squared; below 2^54 source pixels that stays far inside 64 bits.
    if (static_cast<std::uint64_t>(source_width) * static_cast<std::uint64_t>(source_height) >
        (std::uint64_t{1} << 54)) {
        throw std::invalid_argument("area reduction of an image this large would overflow its sums");
    }
    result_ = Bitmap::blank(target_width, target_height, format);
    // A target of equal size needs no sums: add_row copies each row straight into the result.
    if (identity_) return;
    horizontal_units_ = axis_units(source_width, target_width);
    vertical_units_ = axis_units(source_height, target_height);
    columns_ = map_columns(source_width, target_width, horizontal_units_);
    // Each target pixel is target_pixel units long on both axes, so the full weighted sum of a
    // pixel is its colour times this area.
    divisor_ = static_cast<std::uint64_t>(horizontal_units_.target_pixel * vertical_units_.target_pixel);
    row_sums_.assign(channels_ * static_cast<std::size_t>(target_width), 0);
    target_sums_.assign(channels_ * static_cast<std::size_t>(target_width), 0);
}

void AreaReducer::add_row(const std::uint8_t* pixels) {
    if (rows_added_ >= source_height_) throw std::logic_error("more rows than the source has");
    if (identity_) {
        std::memcpy(result_.row(rows_added_).data(), pixels, result_.stride());
        ++rows_added_;
        return;
    }
    // The channel count is fixed per instantiation so that the inner loop
    // keeps its sums in registers.
    if (channels_ == 4) {
        sum_row_horizontally<4>(pixels);
    } else {
        sum_row_horizontally<3>(pixels);
    }
    // Source row r covers [r * p, (r + 1) * p) and the target row being filled
    // ends at (k + 1) * t, with p <= t, so a source row reaches into at most
    // one further target row.
    const std::int64_t p = vertical_units_.source_pixel;
    // Example with p = 2 and t = 5: source row 2 spans units 4 to 6, and target row 0 ends at 5.
    // The first unit of that row finishes target row 0, and the other unit starts target row 1.
    const std::int64_t t = vertical_units_.target_pixel;
    const std::int64_t row_start = rows_added_ * p;
    const std::int64_t row_end = row_start + p;
    const std::int64_t target_end = (rows_emitted_ + 1) * t;
    if (row_end <= target_end) {
        accumulate(p);
        if (row_end == target_end) emit_row();
    } else {
        accumulate(target_end - row_start);
        emit_row();
        accumulate(row_end - target_end);
    }
    ++rows_added_;
}

template <std::size_t Channels>
void AreaReducer::sum_row_horizontally(const std::uint8_t* pixels) {
    const std::uint32_t* weight = columns_.weights.data();
    std::uint64_t* sums = row_sums_.data();
    const std::size_t target_width = columns_.first.size();
    for (std::size_t j = 0; j < target_width; ++j) {
        const std::uint8_t* pixel = pixels + Channels * static_cast<std::size_t>(columns_.first[j]);
        std::uint64_t channel_sums[Channels] = {};
        // weight walks columns_.weights straight on from one target pixel to the next, in the same
        // order in which map_columns pushed the weights.
        for (int n = columns_.count[j]; n > 0; --n, ++weight, pixel += Channels) {
            for (std::size_t c = 0; c < Channels; ++c) channel_sums[c] += std::uint64_t{*weight} * pixel[c];
        }
        for (std::size_t c = 0; c < Channels; ++c) sums[Channels * j + c] = channel_sums[c];
    }
}

void AreaReducer::accumulate(std::int64_t weight) {
    const auto factor = static_cast<std::uint64_t>(weight);
    // weight is the source row's vertical overlap in units, so each term is a colour times the
    // area that it covers.
    for (std::size_t i = 0; i < target_sums_.size(); ++i) target_sums_[i] += factor * row_sums_[i];
}

void AreaReducer::emit_row() {
    auto out = result_.row(rows_emitted_);
    const std::uint64_t half = divisor_ / 2;
    for (std::size_t i = 0; i < target_sums_.size(); ++i) {
        // Adding half the divisor first rounds to the nearest value: a sum of 13 over an area of 5
        // gives (13 + 2) / 5 = 3, the nearest whole number to 2.6.
        out[i] = static_cast<std::uint8_t>((target_sums_[i] + half) / divisor_);
        target_sums_[i] = 0;
    }
    ++rows_emitted_;
}

Bitmap AreaReducer::take_result() {
    if (!complete()) throw std::logic_error("the reduction is missing source rows");
    return std::move(result_);
}

Bitmap reduce_bitmap(const Bitmap& source, int target_width, int target_height) {
    // The reducer is always Rgb24 here: each source row, whether palette, CMYK or RGB, is expanded
    // into one reused buffer before it is added.
    AreaReducer reducer(source.width, source.height, target_width, target_height);
    std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(source.width));
    for (int y = 0; y < source.height; ++y) {
        expand_row_to_rgb(source, y, row);
        reducer.add_row(row.data());
    }
    return reducer.take_result();
}

}  // namespace vardelo
