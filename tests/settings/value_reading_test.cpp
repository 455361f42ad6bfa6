/*
 * Tests the settings readers. parse_integer_text turns text into an optional 32-bit integer.
 * read_integer and read_flag look a value up in a Hive loaded from a registry-export text file
 * written into a temporary home. The parser cases pin signs, leading blanks, decimal and hex
 * prefixes, reinterpretation of large hex values and rejection of any trailing text. The reader
 * cases pin which stored types give a number, which give the fallback and which throw
 * SettingsError naming the value.
 */
#include "settings/value_reading.h"

#include <gtest/gtest.h>

#include "settings/settings_fixtures.h"
#include "settings/settings_store.h"

namespace vardelo {
namespace {

using settings_testing::TemporaryHome;
using settings_testing::write_text_file;

// Turns an empty result into "no number", so every expected value in the tables can be a plain
// string.
std::string shown(std::optional<std::int32_t> number) {
    return number ? std::to_string(*number) : "no number";
}

TEST(IntegerText, ConvertsAsTheClassLibraryDoes) {
    // Hex text is read as 32 unsigned bits and then taken as signed. So $80000000 gives
    // -2147483648, and -$FFFFFFFF negates -1 to give 1. Decimal text outside the int32 range is
    // rejected. Spaces and tabs before the sign are skipped, but a leading newline is not.
    const struct {
        std::string_view text;
        const char* want;
    } cases[] = {
        {"0", "0"},
        {"1200", "1200"},
        {"+7", "7"},
        {"-5", "-5"},
        {"007", "7"},
        {" 42", "42"},
        {"\t \t-42", "-42"},
        {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},
        {"2147483648", "no number"},
        {"-2147483649", "no number"},
        {"99999999999999999999", "no number"},
        {"$10", "16"},
        {"0x1f", "31"},
        {"0X1F", "31"},
        {"$7FFFFFFF", "2147483647"},
        {"$80000000", "-2147483648"},
        {"$FFFFFFFF", "-1"},
        {"0x100000000", "no number"},
        {"-$10", "-16"},
        {"+0x10", "16"},
        {"-$FFFFFFFF", "1"},
        {"$00000000000000000001", "1"},
        {"", "no number"},
        {" ", "no number"},
        {"-", "no number"},
        {"$", "no number"},
        {"0x", "no number"},
        {"abc", "no number"},
        {"12 ", "no number"},
        {"12a", "no number"},
        {"1.5", "no number"},
        {"1e3", "no number"},
        {"- 5", "no number"},
        {"--5", "no number"},
        {"$-5", "no number"},
        {"0x-5", "no number"},
        {"$g", "no number"},
        {"x10", "no number"},
        {"\n5", "no number"},
        {"\xD9\xA5", "no number"},
        {std::string_view("5\0", 2), "no number"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(parse_integer_text(c.text)), c.want) << "text \"" << c.text << "\"";
    }
}

class ReadIntegerTest : public ::testing::Test {
protected:
    // Each call rewrites the hive file with the single line under Software\Test and loads a fresh
    // Hive, so one case cannot see another's value.
    std::int32_t read_line(const std::string& line, std::int32_t fallback) {
        write_text_file(
            home_.hive_file(),
            "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Test]\n" + line + "\n");
        const Hive hive(home_.hive_file());
        return read_integer(hive, "Software\\Test", "V", fallback);
    }

    TemporaryHome home_;
};

TEST_F(ReadIntegerTest, ReadsStringsAndDwordsAndFallsBackOtherwise) {
    // Names match regardless of case ("v" finds "V"). String data stops at its first NUL, so
    // 31,32,00,33 gives 12. A DWORD is taken as signed, so ffffffff gives -1. A short hex(4) is
    // filled little-endian, so 0c,00 gives 12 and no bytes give 0. Text that does not parse, or a
    // missing value, gives the fallback.
    const struct {
        std::string line;
        std::int32_t want;
    } cases[] = {
        {"\"V\"=\"12\"", 12},
        {"\"v\"=\"12\"", 12},
        {"\"V\"=\"twelve\"", -1},
        {"\"V\"=\"\"", -1},
        {"\"V\"=hex(1):31,32,00,33,00", 12},
        {"\"V\"=hex(1):31,32", 12},
        {"\"V\"=dword:0000000c", 12},
        {"\"V\"=dword:ffffffff", -1},
        {"\"V\"=dword:80000000", INT32_MIN},
        {"\"V\"=hex(4):0c,00", 12},
        {"\"V\"=hex(4):", 0},
        {"\"Other\"=\"12\"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(read_line(c.line, -1), c.want) << c.line;
}

// A key that is absent gives the caller's default from both readers instead of an error.
TEST_F(ReadIntegerTest, MissingKeyGivesTheDefault) {
    write_text_file(home_.hive_file(), "Windows Registry Editor Version 5.00\n\n");
    const Hive hive(home_.hive_file());
    EXPECT_EQ(read_integer(hive, "Software\\Test", "V", 77), 77);
    EXPECT_TRUE(read_flag(hive, "Software\\Test", "V", true));
    EXPECT_FALSE(read_flag(hive, "Software\\Test", "V", false));
}

TEST_F(ReadIntegerTest, OtherTypesFailWithTheValuesName) {
    // Other types fail with "Invalid data type" when their data has at most four bytes. They fail
    // with "Failed to get data" when it has more, as hex(2) with two versus five bytes shows. A
    // five-byte hex(4) fails the same way.
    const struct {
        std::string line;
        const char* message;
    } cases[] = {
        {"\"V\"=hex(2):41,00", "Invalid data type for 'V'"},
        {"\"V\"=hex(2):41,00,42,00,00", "Failed to get data for 'V'"},
        {"\"V\"=hex:", "Invalid data type for 'V'"},
        {"\"V\"=hex:01,02,03,04", "Invalid data type for 'V'"},
        {"\"V\"=hex:01,02,03,04,05", "Failed to get data for 'V'"},
        {"\"V\"=hex(5):00,00,00,0c", "Invalid data type for 'V'"},
        {"\"V\"=hex(b):0c,00,00,00,00,00,00,00", "Failed to get data for 'V'"},
        {"\"V\"=hex(4):0c,00,00,00,00", "Failed to get data for 'V'"},
    };
    for (const auto& c : cases) {
        try {
            read_line(c.line, -1);
            // Reached only when read_integer returned instead of throwing.
            ADD_FAILURE() << "no error for " << c.line;
        } catch (const SettingsError& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.line;
        }
    }
}

}  // namespace
}  // namespace vardelo
