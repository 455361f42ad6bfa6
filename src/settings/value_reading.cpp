/*
 * Turns stored settings values into integers. read_integer chooses how to read a value by its
 * type, sending REG_SZ text through parse_integer_text, and read_flag reduces the result to on or
 * off.
 */
#include "settings/value_reading.h"

#include <string>

#include "settings/settings_store.h"

namespace vardelo {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::optional<unsigned> digit_value(char c, unsigned base) {
    // Starting at base marks "not a digit", so a letter beyond the base fails too: 'a' gives 10,
    // which is not below base 10.
    unsigned digit = base;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    if (digit >= base) return std::nullopt;
    return digit;
}

// Removes a hexadecimal prefix from the front of text and tells whether there was one.
bool take_hex_prefix(std::string_view& text) {
    if (text.starts_with('$')) {
        text.remove_prefix(1);
        return true;
    }
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        return true;
    }
    return false;
}

std::int32_t dword_number(const RegistryValue& value) {
    std::uint32_t number = 0;
    // Bytes are taken low byte first, from the last down: {0x34, 0x12} gives 0x1234, and empty
    // data gives 0.
    for (std::size_t i = value.data.size(); i-- > 0;) number = (number << 8) | value.data[i];
    return static_cast<std::int32_t>(number);
}

}  // namespace

std::optional<std::int32_t> parse_integer_text(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    const bool hex = take_hex_prefix(text);
    // A sign or prefix with no digits after it, such as "-" or "0x", does not convert.
    if (text.empty()) return std::nullopt;

    const unsigned base = hex ? 16 : 10;
    // A negative decimal may reach 2147483648, so "-2147483648" converts. Testing after each digit
    // keeps magnitude under 2^36, far from overflowing.
    const std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        const auto digit = digit_value(c, base);
        if (!digit) return std::nullopt;
        magnitude = magnitude * base + *digit;
        if (magnitude > limit) return std::nullopt;
    }
    // Conversions to a narrower unsigned type and from unsigned to signed wrap
    // modulo 2^32 in C++20, which is the wrap the hexadecimal form asks for.
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // For "-$FFFFFFFF", bits is 0xFFFFFFFF and 0u - bits is 1.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

std::int32_t read_integer(const Hive& hive, std::string_view key, std::string_view name,
                          std::int32_t fallback) {
    const RegistryValue* value = hive.find_value(key, name);
    if (!value) return fallback;
    if (value->type == kRegSz) return parse_integer_text(registry_string_text(*value)).value_or(fallback);
    // The size test comes before the type test, so a REG_DWORD of more than four bytes also fails
    // with "Failed to get data". A REG_SZ returned above at any length.
    if (value->data.size() > 4) throw SettingsError("Failed to get data for '" + std::string(name) + "'");
    if (value->type != kRegDword) throw SettingsError("Invalid data type for '" + std::string(name) + "'");
    return dword_number(*value);
}

bool read_flag(const Hive& hive, std::string_view key, std::string_view name, bool fallback) {
    // A stored "5" reads as on, while a string that does not convert gives the fallback.
    return read_integer(hive, key, name, fallback ? 1 : 0) != 0;
}

}  // namespace vardelo
