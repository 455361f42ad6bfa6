/*
 * Checks size_text, which writes a byte count as a unit name and, above 1023 bytes, one decimal
 * cut off after the first digit. The decimal separator is passed in. The parameterized cases sit
 * on the unit boundaries, at the largest and smallest int64 values and on negative counts. A
 * second test passes separators other than a comma, one of them longer than a single byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "batch/size_text.h"

namespace vardelo {
namespace {

// One input byte count and the exact text expected for it with a comma separator.
struct SizeCase {
    std::int64_t bytes;
    const char* want;
};

class SizeTextTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTextTest, WritesOneTruncatedDecimalWithTheLocaleSeparator) {
    EXPECT_EQ(size_text(GetParam().bytes, ","), GetParam().want) << "bytes " << GetParam().bytes;
}

// 1023 still shows in bytes. 1075/1024 is 1.049, and 1048575 B is 1023.999 kB, which must show as
// 1023,9 and not 1024,0, so digits are cut off, not rounded. 2147483647 is 1.99 GB and shows 1,9.
// The int64 minimum is -2^63, exactly -8388608 TB.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, SizeTextTest,
    ::testing::Values(SizeCase{0, "0 B"}, SizeCase{1023, "1023 B"}, SizeCase{1024, "1,0 kB"},
                      SizeCase{1075, "1,0 kB"}, SizeCase{1536, "1,5 kB"}, SizeCase{1048575, "1023,9 kB"},
                      SizeCase{1048576, "1,0 MB"}, SizeCase{2147483647, "1,9 GB"},
                      SizeCase{std::int64_t{1} << 30, "1,0 GB"}, SizeCase{(std::int64_t{1} << 40) - 1, "1023,9 GB"},
                      SizeCase{std::int64_t{1} << 40, "1,0 TB"}, SizeCase{5 * (std::int64_t{1} << 40), "5,0 TB"},
                      SizeCase{-1536, "-1,5 kB"}, SizeCase{-1, "-1 B"},
                      SizeCase{std::numeric_limits<std::int64_t>::min(), "-8388608,0 TB"}));

TEST(SizeText, UsesTheSeparatorItIsGiven) {
    EXPECT_EQ(size_text(1536, "."), "1.5 kB");
    // The separator bytes are copied whole between the integer part and the decimal.
    EXPECT_EQ(size_text(1536, "\xd9\xab"), "1\xd9\xab" "5 kB");  // a separator of more than one byte
}

}  // namespace
}  // namespace vardelo
