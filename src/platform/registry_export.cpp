/*
 * Reads and writes the text form of a registry export whose keys all lie under HKEY_CURRENT_USER.
 * ExportParser takes the text one physical line at a time through LineReader: the header first,
 * then comment, key and value lines, where hex data may continue over lines that end in a
 * backslash. Each error throws RegistryExportError carrying the line number through ParseFailure.
 * Keys and values repeated under any ASCII case merge into their first occurrence, so later data
 * wins while the first spelling and place stay. The writer emits each key line, its value lines
 * and a blank line, and the exported_*_size functions count those same pieces, so a caller can
 * keep a running total of the written size.
 */
#include "platform/registry_export.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace vardelo {

namespace {

// The first line must equal this once trailing blanks are trimmed; unlike key and value names, its
// case matters.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
// The parser skips one leading byte order mark; the writer never emits one.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Hex data is wrapped as the registry editor wraps it, so the file stays
// readable in an ordinary editor.
constexpr std::size_t kHexLineWidth = 78;
// Continuation lines of hex data start with these two spaces, which count toward the line width.
constexpr std::string_view kHexIndent = "  ";

// Only A to Z change, so names compare without case in ASCII alone; bytes of UTF-8 sequences must
// match exactly.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), ascii_lower);
    return lowered;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_left(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view trim_right(std::string_view text) {
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view trim(std::string_view text) { return trim_left(trim_right(text)); }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && registry_names_equal(text.substr(0, prefix.size()), prefix);
}

// Control characters other than the tab cannot stand inside a quoted name or
// string: the text form has no escape for them.
bool quotable_byte(unsigned char c) { return c >= 0x20 || c == '\t'; }

std::optional<unsigned> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    const char lower = ascii_lower(c);
    if (lower >= 'a' && lower <= 'f') return static_cast<unsigned>(lower - 'a' + 10);
    return std::nullopt;
}

// 1 to 8 hex digits, nothing else.
std::optional<std::uint32_t> parse_hex_number(std::string_view digits) {
    // Nine or more digits could overflow 32 bits, so they are refused; leading zeros count, so
    // "000000001" fails.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t number = 0;
    for (const char c : digits) {
        const auto digit = hex_digit(c);
        if (!digit) return std::nullopt;
        number = number * 16 + *digit;
    }
    return number;
}

// Every parse error goes through this, so each message starts with the line being read; a call
// always throws.
class ParseFailure {
public:
    explicit ParseFailure(std::size_t line) : line_(line) {}
    [[noreturn]] void operator()(const std::string& why) const {
        throw RegistryExportError("line " + std::to_string(line_) + ": " + why);
    }

private:
    std::size_t line_;
};

// Hands out the physical lines of the text, without their line breaks.
class LineReader {
public:
    explicit LineReader(std::string_view text) : rest_(text) {}

    std::optional<std::string_view> next() {
        if (rest_.empty()) return std::nullopt;
        // A last line without a break comes back whole, and a text ending in "\n" yields no empty
        // line after it, because rest_ is then empty.
        const std::size_t end = rest_.find('\n');
        std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        ++number_;
        // The length is checked before a carriage return is dropped, so a CRLF line counts its CR.
        if (line.size() > kMaxLineBytes) {
            ParseFailure{number_}("line longer than " + std::to_string(kMaxLineBytes) + " bytes");
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

    std::size_t number() const { return number_; }

private:
    std::string_view rest_;
    std::size_t number_ = 0;
};

// Reads a quoted text at the start of rest and leaves rest after its closing
// quote. Only \\ and \" are escapes; any other backslash is refused, as the
// writer never makes one.
std::string read_quoted(std::string_view& rest, const ParseFailure& fail) {
    if (rest.empty() || rest.front() != '"') fail("a quoted name or text was expected");
    std::string text;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') {
            rest.remove_prefix(i + 1);
            return text;
        }
        if (c == '\\') {
            if (i + 1 >= rest.size() || (rest[i + 1] != '\\' && rest[i + 1] != '"')) {
                fail("a backslash in quotes must be followed by \\ or \"");
            }
            // The increment skips the backslash and keeps the escaped character: "a\"b" in the
            // file gives a"b.
            text += rest[++i];
            continue;
        }
        if (!quotable_byte(static_cast<unsigned char>(c))) fail("a control character stands in quotes");
        text += c;
    }
    // Reached only when the line runs out before a closing quote.
    fail("the closing quote is missing");
}

std::vector<std::uint8_t> parse_hex_bytes(std::string_view body, const ParseFailure& fail) {
    std::vector<std::uint8_t> bytes;
    body = trim(body);
    // A body with nothing in it, as in "hex:", is a value with no bytes.
    if (body.empty()) return bytes;
    // Every byte takes at least two characters of the body, so this is bounded
    // by the size of the file.
    bytes.reserve(body.size() / 2 + 1);
    while (true) {
        const std::size_t comma = body.find(',');
        // Each comma ends a token: "01, 2a" gives the bytes 0x01 and 0x2a, while a trailing comma
        // leaves an empty token and fails.
        const std::string_view token = trim(body.substr(0, comma));
        if (token.empty() || token.size() > 2) fail("hex data must be bytes of one or two hex digits");
        const auto byte = parse_hex_number(token);
        if (!byte) fail("hex data holds a character that is not a hex digit");
        bytes.push_back(static_cast<std::uint8_t>(*byte));
        if (comma == std::string_view::npos) return bytes;
        body.remove_prefix(comma + 1);
    }
}

// Joins the lines of hex data that end in a backslash with the lines after them.
std::string gather_hex_body(std::string_view first, LineReader& lines, const ParseFailure& fail) {
    // A trailing backslash means the data goes on: it is dropped and the next line is appended
    // with its blanks trimmed, so "01,02,\" and "  03" give "01,02,03".
    std::string body(trim_right(first));
    while (!body.empty() && body.back() == '\\') {
        body.pop_back();
        const auto next = lines.next();
        if (!next) fail("the file ends inside hex data");
        body += trim_right(trim_left(*next));
    }
    return body;
}

RegistryValue parse_data(std::string_view data, LineReader& lines, const ParseFailure& fail) {
    RegistryValue value;
    if (!data.empty() && data.front() == '"') {
        const std::string text = read_quoted(data, fail);
        if (!trim(data).empty()) fail("something follows the closing quote");
        // The name is left empty here; parse_line fills it in after the data is read.
        return make_string_value("", text);
    }
    if (starts_with_ignoring_case(data, "dword:")) {
        // Only trailing blanks are trimmed, so "dword:1a" gives 0x1a while "dword: 1a" is refused.
        const auto number = parse_hex_number(trim_right(data.substr(6)));
        if (!number) fail("dword: must be followed by 1 to 8 hex digits");
        return make_dword_value("", *number);
    }
    if (starts_with_ignoring_case(data, "hex:")) {
        value.type = kRegBinary;
        data.remove_prefix(4);
    } else if (starts_with_ignoring_case(data, "hex(")) {
        // In "hex(7):00" the type digits lie between index 4 and the "):" found at 5, giving type
        // 7; "hex():" leaves no digits and fails.
        const std::size_t close = data.find("):");
        const auto type =
            close == std::string_view::npos ? std::nullopt : parse_hex_number(data.substr(4, close - 4));
        if (!type) fail("hex( must be followed by a type of 1 to 8 hex digits and \"):\"");
        value.type = *type;
        data.remove_prefix(close + 2);
    } else if (data == "-") {
        fail("a value deletion has no place in a stored hive");
    } else {
        fail("the data must be a quoted text, dword: or hex");
    }
    value.data = parse_hex_bytes(gather_hex_body(data, lines, fail), fail);
    return value;
}

std::string key_path_of_line(std::string_view line, const ParseFailure& fail) {
    // The caller has checked the brackets, so the line holds at least two characters and only they
    // are dropped.
    std::string_view inside = line.substr(1, line.size() - 2);
    if (!inside.empty() && inside.front() == '-') fail("a key deletion has no place in a stored hive");
    if (!starts_with_ignoring_case(inside, kRoot) ||
        (inside.size() > kRoot.size() && inside[kRoot.size()] != '\\')) {
        fail("the key is not under HKEY_CURRENT_USER");
    }
    // The min keeps remove_prefix within the text when the root stands alone.
    inside.remove_prefix(std::min(inside.size(), kRoot.size() + 1));
    if (!valid_key_path(inside)) {
        fail("the key path is empty, has an empty or overlong part, or a control character");
    }
    return std::string(inside);
}

class ExportParser {
public:
    RegistryExport parse(std::string_view text) {
        if (text.size() > kMaxExportBytes) {
            throw RegistryExportError("the text is longer than " + std::to_string(kMaxExportBytes) +
                                      " bytes");
        }
        if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
        LineReader lines(text);
        const auto header = lines.next();
        if (!header || trim_right(*header) != kHeader) {
            ParseFailure{1}("the first line is not \"" + std::string(kHeader) + "\"");
        }
        while (const auto line = lines.next()) parse_line(trim(*line), lines);
        return std::move(result_);
    }

private:
    void parse_line(std::string_view line, LineReader& lines) {
        const ParseFailure fail(lines.number());
        // Blank lines and comments are dropped, so they do not survive a parse and rewrite.
        if (line.empty() || line.front() == ';') return;
        if (line.front() == '[') {
            if (line.back() != ']') fail("a key line must end with ]");
            enter_key(key_path_of_line(line, fail));
            return;
        }
        // kNoKey marks that no key line has been seen yet.
        if (current_key_ == kNoKey) fail("a value stands before the first key");
        std::string name;
        // "@" gives the default value an empty name; a quoted "" gives the same name and merges
        // with it.
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else {
            name = read_quoted(line, fail);
            if (name.size() > kMaxValueNameBytes) fail("the value name is longer than 16383 bytes");
        }
        line = trim_left(line);
        if (line.empty() || line.front() != '=') fail("the value name must be followed by =");
        RegistryValue value = parse_data(trim_left(line.substr(1)), lines, fail);
        value.name = std::move(name);
        store_value(std::move(value));
    }

    void enter_key(std::string path) {
        // A key seen again, in any case, returns to its first position and spelling, and the
        // values after it join that key.
        const auto [place, added] = key_index_.try_emplace(ascii_lowered(path), result_.keys.size());
        if (added) result_.keys.push_back(RegistryKey{std::move(path), {}});
        current_key_ = place->second;
    }

    void store_value(RegistryValue value) {
        auto& values = result_.keys[current_key_].values;
        // A quoted name can hold no newline, so "3\nsize" for value "Size" of key 3 cannot clash
        // with any other key's entry.
        const std::string index_name = std::to_string(current_key_) + '\n' + ascii_lowered(value.name);
        const auto [place, added] = value_index_.try_emplace(index_name, values.size());
        if (added) {
            values.push_back(std::move(value));
        } else {
            // The first spelling and position stay; the type and data of the later line replace
            // the earlier ones.
            value.name = values[place->second].name;
            values[place->second] = std::move(value);
        }
    }

    static constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);
    RegistryExport result_;
    // Lookups by lowered name keep a file of many keys or values linear to read.
    std::unordered_map<std::string, std::size_t> key_index_;
    std::unordered_map<std::string, std::size_t> value_index_;
    std::size_t current_key_ = kNoKey;
};

// Escapes exactly the two characters that read_quoted accepts after a backslash, so the text reads
// back unchanged.
void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

constexpr std::string_view kHexDigits = "0123456789abcdef";

// Always two lowercase digits: 0x0a gives "0a".
void append_hex_byte(std::string& out, std::uint8_t byte) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0f];
}

// At least min_digits digits (at most 8), lowercase, as the registry editor writes them.
void append_hex_number(std::string& out, std::uint32_t number, int min_digits) {
    // Digits are collected from the lowest up, then emitted in reverse; a 32-bit number never
    // needs more than 8. With min_digits 8, 0x1a gives "0000001a"; with 1, zero gives "0".
    char digits[8];
    int count = 0;
    do {
        digits[count++] = kHexDigits[number & 0x0f];
        number >>= 4;
    } while (number != 0 || count < min_digits);
    while (count > 0) out += digits[--count];
}

std::string value_name_part(const RegistryValue& value) {
    std::string out;
    if (value.name.empty()) {
        out = "@";
    } else {
        append_quoted(out, value.name);
    }
    out += '=';
    return out;
}

// A REG_SZ goes in quotes when the quoted form gives back exactly its bytes.
std::optional<std::string> quoted_string_line(const RegistryValue& value) {
    const auto& data = value.data;
    // Quoting suits only data with one terminating zero and no other zero or control byte except
    // tab; anything else goes to hex.
    if (data.empty() || data.back() != 0) return std::nullopt;
    if (!std::all_of(data.begin(), data.end() - 1,
                     [](std::uint8_t c) { return c != 0 && quotable_byte(c); })) {
        return std::nullopt;
    }
    std::string line = value_name_part(value);
    append_quoted(line, std::string_view(reinterpret_cast<const char*>(data.data()), data.size() - 1));
    // A line longer than LineReader accepts could not be read back, so it falls back to hex, which
    // wraps.
    if (line.size() > kMaxLineBytes) return std::nullopt;
    return line + '\n';
}

std::string hex_line(const RegistryValue& value) {
    std::string out = value_name_part(value);
    if (value.type == kRegBinary) {
        out += "hex:";
    } else {
        out += "hex(";
        append_hex_number(out, value.type, 1);
        out += "):";
    }
    std::size_t line_start = 0;
    bool byte_on_line = false;
    for (std::size_t i = 0; i < value.data.size(); ++i) {
        const bool last = i + 1 == value.data.size();
        // A byte that would carry the line past 78 characters, its comma counted, starts a new
        // indented line after a backslash. Each line keeps at least one byte, so a name wider than
        // the width still gets its first byte on that line.
        if (byte_on_line && out.size() - line_start + (last ? 2 : 3) > kHexLineWidth) {
            out += "\\\n";
            line_start = out.size();
            out += kHexIndent;
            byte_on_line = false;
        }
        append_hex_byte(out, value.data[i]);
        if (!last) out += ',';
        byte_on_line = true;
    }
    return out + '\n';
}

std::string value_line(const RegistryValue& value) {
    if (value.type == kRegSz) {
        if (auto line = quoted_string_line(value)) return *line;
    }
    if (value.type == kRegDword && value.data.size() == 4) {
        std::string line = value_name_part(value) + "dword:";
        std::uint32_t number = 0;
        // The data is little-endian: bytes 78 56 34 12 give 0x12345678, written "dword:12345678".
        // A dword of any other size goes to hex.
        for (std::size_t i = 4; i-- > 0;) number = (number << 8) | value.data[i];
        append_hex_number(line, number, 8);
        return line + '\n';
    }
    return hex_line(value);
}

std::string key_line(std::string_view path) {
    return "[" + std::string(kRoot) + "\\" + std::string(path) + "]\n";
}

}  // namespace

RegistryExport parse_registry_export(std::string_view text) { return ExportParser().parse(text); }

std::string write_registry_export(const RegistryExport& contents) {
    // Two line breaks follow the header, which is why exported_header_size adds 2.
    std::string out = std::string(kHeader) + "\n\n";
    for (const RegistryKey& key : contents.keys) {
        out += key_line(key.path);
        for (const RegistryValue& value : key.values) out += value_line(value);
        out += '\n';
    }
    return out;
}

std::size_t exported_header_size() { return kHeader.size() + 2; }

// One extra byte for the blank line that follows each key's values.
std::size_t exported_key_size(std::string_view path) { return key_line(path).size() + 1; }

std::size_t exported_value_size(const RegistryValue& value) { return value_line(value).size(); }

std::string registry_string_text(const RegistryValue& value) {
    // The text ends at the first zero byte, or takes all the data when there is none.
    const auto end = std::find(value.data.begin(), value.data.end(), std::uint8_t{0});
    return std::string(value.data.begin(), end);
}

RegistryValue make_string_value(std::string name, std::string_view text) {
    RegistryValue value{std::move(name), kRegSz, std::vector<std::uint8_t>(text.begin(), text.end())};
    value.data.push_back(0);
    return value;
}

RegistryValue make_dword_value(std::string name, std::uint32_t number) {
    RegistryValue value{std::move(name), kRegDword, {}};
    // Stored little-endian: 0x12345678 gives the bytes 78 56 34 12.
    for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
    return value;
}

bool registry_names_equal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}

bool valid_value_name(std::string_view name) {
    // An empty name is valid, as the default value, and tab is the only control byte allowed.
    return name.size() <= kMaxValueNameBytes && std::all_of(name.begin(), name.end(), [](char c) {
               return quotable_byte(static_cast<unsigned char>(c));
           });
}

bool valid_key_path(std::string_view path) {
    // Each backslash-separated part must be non-empty, no longer than kMaxKeyNameBytes and free of
    // bytes below 0x20, tab included. So "A\B" passes, while "A\", "\A" and "" fail.
    while (true) {
        const std::size_t end = path.find('\\');
        const std::string_view part = path.substr(0, end);
        if (part.empty() || part.size() > kMaxKeyNameBytes) return false;
        if (!std::all_of(part.begin(), part.end(),
                         [](char c) { return static_cast<unsigned char>(c) >= 0x20; })) {
            return false;
        }
        if (end == std::string_view::npos) return true;
        path.remove_prefix(end + 1);
    }
}

}  // namespace vardelo
