/*
 * Table-driven tests pin three steps of choosing an output size: parsing a decimal number from
 * text, turning a size option and its custom text into a requested longer side, and fitting an
 * image into that side. Each row pairs an input with the exact result expected. A failing row
 * prints its own input, so the broken case can be found without counting rows.
 */
#include <gtest/gtest.h>

#include "batch/target_size.h"

namespace vardelo {
namespace {

// An absent want means the text must be refused.
struct ParseCase {
    const char* text;
    std::optional<std::int32_t> want;
};

// Leading blanks and a single sign are accepted. Trailing blanks, trailing letters, hex and
// decimals are refused. The minimum is written as -2147483647 - 1 because the literal 2147483648
// on its own is not an int. One step past either limit must give nullopt rather than a wrapped
// value.
TEST(ParseDecimalInt32, AcceptsLeadingBlanksAndASignButNothingAfter) {
    const ParseCase cases[] = {
        {"1200", 1200},        {"  1200", 1200},     {"\t7", 7},          {"-5", -5},
        {"+9", 9},             {"0", 0},             {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},             {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},      {"", std::nullopt},  {"   ", std::nullopt},
        {"abc", std::nullopt}, {"12 ", std::nullopt}, {"12a", std::nullopt}, {"-", std::nullopt},
        {"+-5", std::nullopt}, {"0x10", std::nullopt}, {"1.5", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(parse_decimal_int32(c.text), c.want) << "text \"" << c.text << "\"";
    }
}

struct SideCase {
    SizeOption size;
    const char* custom;
    std::int32_t width;
    std::int32_t height;
    std::int32_t want;
};

// Custom text that fails to parse or is not positive ("abc", "", "0", "-5") falls back to 1024,
// the same side as Large. None gives 800, like Medium. Original takes the longer image side, so
// 1000x1200 asks for 1200. A large custom value such as 99999 passes through unchanged.
TEST(RequestedSide, FollowsTheSizeOption) {
    const SideCase cases[] = {
        {SizeOption::Small, "", 100, 100, 640},          {SizeOption::Medium, "", 100, 100, 800},
        {SizeOption::Large, "", 100, 100, 1024},         {SizeOption::VeryLarge, "", 100, 100, 1600},
        {SizeOption::Original, "", 3000, 2000, 3000},    {SizeOption::Original, "", 1000, 1200, 1200},
        {SizeOption::Custom, "1200", 1, 1, 1200},        {SizeOption::Custom, " 500", 1, 1, 500},
        {SizeOption::Custom, "abc", 1, 1, 1024},         {SizeOption::Custom, "", 1, 1, 1024},
        {SizeOption::Custom, "0", 1, 1, 1024},           {SizeOption::Custom, "-5", 1, 1, 1024},
        {SizeOption::Custom, "99999", 1, 1, 99999},      {SizeOption::None, "", 100, 100, 800},
    };
    for (const SideCase& c : cases) {
        // Each case starts from default options, so only the size and the custom text differ
        // between rows.
        BatchOptions options;
        options.size = c.size;
        options.custom_size_text = c.custom;
        EXPECT_EQ(requested_side(options, c.width, c.height), c.want)
            << "option " << static_cast<int>(c.size) << " custom \"" << c.custom << "\"";
    }
}

struct TargetCase {
    bool original;
    std::int32_t side;
    std::int32_t width;
    std::int32_t height;
    TargetSize want;
};

// The longer side becomes the requested side and the other side scales with truncation. For
// example, 1000x667 at 640 gives 667*640/1000 = 426.88, which becomes 426. An image already within
// the side, such as 500x300 at 1024, keeps its size. With the original flag set, the image size is
// returned as it is.
TEST(TargetSize, FitsTheLongerSideTruncatingAndNeverEnlarging) {
    const TargetCase cases[] = {
        {false, 1024, 4000, 3000, {1024, 768}},
        {false, 800, 3000, 4000, {600, 800}},
        {false, 640, 1000, 667, {640, 426}},
        {false, 1024, 500, 300, {500, 300}},
        {false, 500, 400, 300, {400, 300}},
        {false, 800, 1000, 1000, {800, 800}},
        {false, 800, 0, 0, {0, 0}},
        {true, 3000, 3000, 2000, {3000, 2000}},
        {true, 1000, 1000, 800, {1000, 800}},
        // A product of side and image side beyond 32 bits.
        {false, 2147483647, 65535, 65534, {65535, 65534}},
        {false, 1000000, 60000, 30000, {60000, 30000}},
        // A side that truncates to 0 becomes one pixel.
        {false, 640, 10000, 5, {640, 1}},
        {false, 640, 5, 10000, {1, 640}},
        {false, 1, 3, 2, {1, 1}},
        {false, 640, 1, 1, {1, 1}},
    };
    for (const TargetCase& c : cases) {
        // The failure message prints both sizes as width x height, so no printer for TargetSize is
        // needed.
        const TargetSize have = target_size(c.original, c.side, c.width, c.height);
        EXPECT_EQ(have, c.want) << c.width << "x" << c.height << " at " << c.side << ": have " << have.width
                                << "x" << have.height << ", want " << c.want.width << "x" << c.want.height;
    }
}

}  // namespace
}  // namespace vardelo
