#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vardelo {

// The registry's value types that this program names. Every other number is a
// valid type too and is kept as it was found.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

// One named value. The data are the value's bytes as this hive stores them:
// a REG_SZ holds its UTF-8 text followed by one zero byte, as the registry's
// string type is zero-terminated; a REG_DWORD holds four bytes, low byte
// first. The empty name is the key's default value, written "@".
struct RegistryValue {
    std::string name;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

// One key with its values, in the order they were first written. The path
// leaves out the root: "Software\Tolvenk\Vardelo".
struct RegistryKey {
    std::string path;
    std::vector<RegistryValue> values;
    friend bool operator==(const RegistryKey&, const RegistryKey&) = default;
};

// The keys of the current user's hive, in the order they were first written.
struct RegistryExport {
    std::vector<RegistryKey> keys;
    friend bool operator==(const RegistryExport&, const RegistryExport&) = default;
};

// Limits of the text form. A hive file of this program holds a few dozen
// short values; the limits leave room for a hundred times that and keep a
// hostile file from making the parser hold more than a few megabytes.
inline constexpr std::size_t kMaxExportBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxLineBytes = std::size_t{64} << 10;
// The registry's own limits on names.
inline constexpr std::size_t kMaxKeyNameBytes = 255;
inline constexpr std::size_t kMaxValueNameBytes = 16383;

// A text that is not a registry export of the current user's hive, or one
// over the limits above. The message names the line.
struct RegistryExportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the text form of a registry export: the header line
// "Windows Registry Editor Version 5.00", then blocks of
// [HKEY_CURRENT_USER\path] followed by "name"="text", "name"=dword:hhhhhhhh,
// "name"=hex:.. or "name"=hex(type):.. lines (hex data may continue over lines
// that end in a backslash). Comments (";") and blank lines are skipped. Keys
// and value names match without regard to ASCII letter case; a key named
// twice gathers the values of both blocks and a value named twice keeps the
// later data in the place of the first. Throws RegistryExportError.
RegistryExport parse_registry_export(std::string_view text);

// Writes the text form that parse_registry_export reads back to the same
// contents. Strings that cannot be written in quotes (no final zero byte, a
// zero byte inside, a line break, or too long for one line) are written as
// hex(1) so that their bytes survive.
std::string write_registry_export(const RegistryExport& contents);

// The number of bytes that write_registry_export spends on one key line or one
// value line, blank line and line breaks included, so a writer can keep a
// hive within kMaxExportBytes without writing it out.
std::size_t exported_header_size();
std::size_t exported_key_size(std::string_view path);
std::size_t exported_value_size(const RegistryValue& value);

// The text of a REG_SZ: its data up to the first zero byte.
std::string registry_string_text(const RegistryValue& value);

RegistryValue make_string_value(std::string name, std::string_view text);
RegistryValue make_dword_value(std::string name, std::uint32_t number);

// Key paths and value names compare without regard to ASCII letter case, as
// the registry's do.
bool registry_names_equal(std::string_view a, std::string_view b);

// Whether a value name is one the text form can carry: at most 16383 bytes,
// with no control character but the tab.
bool valid_value_name(std::string_view name);

// Whether a key path is one the text form can carry: components of 1 to 255
// bytes joined by single backslashes, with no control characters.
bool valid_key_path(std::string_view path);

}  // namespace vardelo
