/*
 * reduce_bitmap is compared with a slow reference that averages the source over the exact
 * fractional rectangle each target pixel covers. A difference of at most one per channel is
 * allowed, across chosen ratios and random sizes. Other cases need exact results: a constant image
 * stays constant, a kept size copies the bytes, and a palette image is reduced through its palette
 * into RGB. AreaReducer itself must refuse enlarging or empty sizes, and must refuse to hand out a
 * result before every row has been added.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "image/area_reducer.h"
#include "support/image_fixtures.h"

namespace vardelo {
namespace {

using testing::make_rgb_image;

// The obviously correct reduction: each target pixel is the average of the
// source over the exact rectangle it covers, by fractional coverage.
double reference_channel(const Bitmap& source, int target_width, int target_height, int tx, int ty, int c) {
    // sx and sy are source pixels per target pixel. For 5 to 2, sx is 2.5, so target x 1 covers
    // source x from 2.5 to 5.
    const double sx = static_cast<double>(source.width) / target_width;
    const double sy = static_cast<double>(source.height) / target_height;
    const double x0 = tx * sx, x1 = (tx + 1) * sx, y0 = ty * sy, y1 = (ty + 1) * sy;
    double sum = 0;
    // The loop visits the rows from floor(y0) up to ceil(y1), capped at the source height. Each
    // row is weighted by the part of it inside the span. For the span 2.5 to 5, row 2 gets 0.5 and
    // rows 3 and 4 get 1.
    for (int y = static_cast<int>(std::floor(y0)); y < std::min<double>(std::ceil(y1), source.height); ++y) {
        const double cover_y = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
        for (int x = static_cast<int>(std::floor(x0)); x < std::min<double>(std::ceil(x1), source.width); ++x) {
            const double cover_x = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
            sum += cover_x * cover_y * source.row(y)[3 * x + c];
        }
    }
    // The coverage weights add up to the rectangle's area sx*sy, so dividing by that area gives
    // the mean.
    return sum / (sx * sy);
}

void expect_matches_reference(const Bitmap& source, int target_width, int target_height) {
    const Bitmap have = reduce_bitmap(source, target_width, target_height);
    ASSERT_EQ(have.width, target_width);
    ASSERT_EQ(have.height, target_height);
    for (int y = 0; y < target_height; ++y) {
        for (int x = 0; x < target_width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const double want = reference_channel(source, target_width, target_height, x, y, c);
                const int value = have.row(y)[3 * x + c];
                // The tolerance of 1 lets the reducer round or truncate its fixed-point sums.
                ASSERT_LE(std::abs(value - want), 1.0)
                    << source.width << "x" << source.height << " -> " << target_width << "x" << target_height
                    << " at (" << x << "," << y << ") channel " << c << ": have " << value << ", want " << want;
            }
        }
    }
}

// Each pixel draws three values from the shared generator. The image therefore depends on the seed
// and on the order of the calls.
Bitmap random_image(int width, int height, std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255);
    return make_rgb_image(width, height, [&](int, int) {
        return Rgb{static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
                   static_cast<std::uint8_t>(byte(random))};
    });
}

TEST(AreaReducer, MatchesTheExactAreaAverageOnRemarkableRatios) {
    struct Ratio {
        int source;
        int target;
    };
    // 1:1, 2:1, 5:2, 7:3, primes, 1000:999, to a single pixel.
    const Ratio ratios[] = {{8, 8}, {8, 4}, {5, 2}, {7, 3}, {97, 13}, {1000, 999}, {31, 1}, {3, 2}};
    std::mt19937 random(7);
    for (const Ratio& horizontal : ratios) {
        for (const Ratio& vertical : ratios) {
            SCOPED_TRACE(::testing::Message() << horizontal.source << ":" << horizontal.target << " by "
                                            << vertical.source << ":" << vertical.target);
            // With these ratios only 1000 by 1000 passes the limit, so that single pairing is
            // skipped to keep the reference loop short. 1000 by 97 is 97000 and still runs.
            if (horizontal.source * vertical.source > 100000) continue;
            expect_matches_reference(random_image(horizontal.source, vertical.source, random), horizontal.target,
                                     vertical.target);
        }
    }
}

TEST(AreaReducer, MatchesTheExactAreaAverageOnRandomSizes) {
    // The seed is fixed, so failures repeat. Targets are drawn from 1 up to the source size, never
    // larger, because the reducer refuses to enlarge.
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> size(1, 120);
    for (int round = 0; round < 60; ++round) {
        const int width = size(random), height = size(random);
        const int target_width = std::uniform_int_distribution<int>(1, width)(random);
        const int target_height = std::uniform_int_distribution<int>(1, height)(random);
        expect_matches_reference(random_image(width, height, random), target_width, target_height);
    }
}

TEST(AreaReducer, KeepsAConstantImageExactlyConstantAtEverySize) {
    const Bitmap source = make_rgb_image(100, 37, [](int, int) { return Rgb{17, 200, 255}; });
    for (int target = 1; target <= 100; ++target) {
        // The height keeps roughly the 100:37 shape and is at least 1. For a target width of 1,
        // 37/100 is 0 and is raised to 1.
        const int target_height = std::max(1, target * 37 / 100);
        const Bitmap have = reduce_bitmap(source, target, target_height);
        for (int y = 0; y < have.height; ++y) {
            for (int x = 0; x < have.width; ++x) {
                ASSERT_EQ(have.row(y)[3 * x], 17) << target << " at " << x << "," << y;
                ASSERT_EQ(have.row(y)[3 * x + 1], 200);
                ASSERT_EQ(have.row(y)[3 * x + 2], 255);
            }
        }
    }
}

TEST(AreaReducer, CopiesPixelsUnchangedWhenTheSizeIsKept) {
    std::mt19937 random(1);
    const Bitmap source = random_image(33, 17, random);
    // At equal size the bytes must match exactly, not just within the tolerance used above.
    EXPECT_EQ(reduce_bitmap(source, 33, 17).pixels, source.pixels);
}

TEST(AreaReducer, ReducesAPaletteImageThroughItsPalette) {
    Bitmap source = Bitmap::blank(2, 1, Bitmap::Format::Indexed8);
    source.palette = {Rgb{0, 0, 0}, Rgb{200, 100, 50}};
    source.pixels = {0, 1};
    const Bitmap have = reduce_bitmap(source, 1, 1);
    EXPECT_EQ(have.format, Bitmap::Format::Rgb24);
    // Indices 0 and 1 average their palette colours, (0, 0, 0) and (200, 100, 50), to (100, 50,
    // 25). The output is Rgb24, not Indexed8.
    EXPECT_EQ(have.pixels, (std::vector<std::uint8_t>{100, 50, 25}));
}

TEST(AreaReducer, RefusesEnlargingAndEmptySizes) {
    // The first pair is the source size and the second the target. The cases are: a target wider
    // than the source, a target height of 0, and a source and target width of 0.
    EXPECT_THROW(AreaReducer(10, 10, 11, 10), std::invalid_argument);
    EXPECT_THROW(AreaReducer(10, 10, 10, 0), std::invalid_argument);
    EXPECT_THROW(AreaReducer(0, 10, 0, 10), std::invalid_argument);
}

TEST(AreaReducer, RefusesAResultBeforeEveryRowArrived) {
    // A 4x4 source reduced to 2x2 gets a single 12-byte row, four RGB pixels of value 9, so three
    // rows are still missing.
    AreaReducer reducer(4, 4, 2, 2);
    const std::vector<std::uint8_t> row(12, 9);
    reducer.add_row(row.data());
    EXPECT_FALSE(reducer.complete());
    EXPECT_THROW(reducer.take_result(), std::logic_error);
}

}  // namespace
}  // namespace vardelo
