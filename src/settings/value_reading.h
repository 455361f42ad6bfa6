#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/hive.h"

namespace vardelo {

// The text-to-integer conversion of the settings store, the one the class
// library's StrToInt makes:
// - blanks (spaces and tabs) may come first, nothing may follow the digits;
// - then an optional sign "+" or "-";
// - then "$", "0x" or "0X" make the digits hexadecimal, else they are decimal;
// - decimal digits must give a number within the 32-bit signed range;
// - hexadecimal digits may go up to FFFFFFFF, which wraps to a negative number
//   ("$FFFFFFFF" is -1), and a sign before them negates the wrapped number
//   ("-$10" is -16).
// Anything else, the empty text included, does not convert: std::nullopt.
std::optional<std::int32_t> parse_integer_text(std::string_view text);

// The one reading rule for every value of the store, with the caller's
// default:
// - the key or the value does not exist: the default;
// - a REG_SZ: its text (up to a zero byte) by parse_integer_text, or the
//   default when it does not convert;
// - a REG_DWORD: its number (data shorter than four bytes is zero-extended);
// - any other type fails with SettingsError "Failed to get data for 'NAME'"
//   when the data is longer than four bytes, else "Invalid data type for 'NAME'".
std::int32_t read_integer(const Hive& hive, std::string_view key, std::string_view name,
                          std::int32_t fallback);

// A flag is on when the integer read is not 0; its default is 1 or 0.
bool read_flag(const Hive& hive, std::string_view key, std::string_view name, bool fallback);

}  // namespace vardelo
