/*
 * Tests reading and writing Windows registry export text in both directions. parse_registry_export
 * turns the text into a RegistryExport of keys, each holding typed values, and
 * write_registry_export turns that back into text. Most tests check that writing and then parsing
 * gives back the same contents. The inputs cover every value form, the variants other writers
 * leave, refusals whose message names a line, the size limits, how hex data is wrapped, and random
 * contents. The test for random contents also checks that the exported_*_size functions add up to
 * the written length.
 */
#include "platform/registry_export.h"

#include <gtest/gtest.h>

#include <random>

namespace vardelo {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00\n\n";

// Builds a byte vector from int literals so tests can mix characters, zeros and 0xff; each value
// keeps only its low byte.
std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int value : values) out.push_back(static_cast<std::uint8_t>(value));
    return out;
}

TEST(RegistryExport, ReadsEveryFormOfValue) {
    // One key holding each value form: quoted escapes, a negative dword, binary, a hex(2)
    // continued onto an indented line after a trailing backslash, type 0xb as raw hex, an empty
    // type 0 and the default value written as @.
    const std::string text = std::string(kHeader) +
                             "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\ImageSize]\n"
                             "\"UserDefined\"=\"1200\"\n"
                             "\"Quoted \\\"name\\\"\"=\"C:\\\\temp\\\\\"\n"
                             "\"Left\"=dword:fffffff6\n"
                             "\"Blob\"=hex:00,ff,7f\n"
                             "\"Path\"=hex(2):25,00,41,\\\n"
                             "  00,00,00\n"
                             "\"Q\"=hex(b):01,00,00,00,00,00,00,00\n"
                             "\"Empty\"=hex(0):\n"
                             "@=\"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\"\n"
                             "\n";
    // The parsed key path has no HKEY_CURRENT_USER root, the escapes in names and data are undone,
    // and @ becomes the value with the empty name.
    const RegistryExport want{{RegistryKey{
        "Software\\Tolvenk\\Vardelo\\ImageSize",
        {
            make_string_value("UserDefined", "1200"),
            make_string_value("Quoted \"name\"", "C:\\temp\\"),
            make_dword_value("Left", 0xfffffff6),
            RegistryValue{"Blob", kRegBinary, bytes({0x00, 0xff, 0x7f})},
            RegistryValue{"Path", kRegExpandSz, bytes({0x25, 0x00, 0x41, 0x00, 0x00, 0x00})},
            RegistryValue{"Q", 0xb, bytes({1, 0, 0, 0, 0, 0, 0, 0})},
            RegistryValue{"Empty", 0, {}},
            make_string_value("", "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"),
        },
    }}};
    EXPECT_EQ(parse_registry_export(text), want);
}

TEST(RegistryExport, LongHexIsWrappedAsTheRegistryEditorWrapsIt) {
    // 100 bytes counting 00 up to 63 hex are far too many for one line, so the writer has to wrap
    // them.
    std::vector<std::uint8_t> data(100);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
    const RegistryExport contents{{RegistryKey{"Software\\T", {RegistryValue{"Long", kRegExpandSz, data}}}}};
    const std::string written = write_registry_export(contents);

    // Takes the text from the value's name onward, so the header and key lines are not counted.
    const std::string value_lines = written.substr(written.find("\"Long\""));
    EXPECT_TRUE(value_lines.starts_with("\"Long\"=hex(2):00,01,02,")) << value_lines;
    std::size_t lines = 0;
    // Walks the lines one by one and stops at the blank line that closes the key.
    for (std::size_t start = 0, end; (end = value_lines.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = value_lines.substr(start, end - start);
        if (line.empty()) break;
        ++lines;
        EXPECT_LE(line.size(), 80u) << line;
        // Every line after the first is a continuation and starts with two spaces.
        if (start > 0) {
            EXPECT_TRUE(line.starts_with("  ")) << line;
        }
        // The bytes 98 and 99 are written as 62 and 63 and come last, so only the line holding
        // them may end without the comma and backslash.
        if (line.find(",62,63") == std::string::npos) {
            EXPECT_TRUE(line.ends_with(",\\")) << line;
        }
    }
    // More than three lines shows that the 100 bytes really were split.
    EXPECT_GT(lines, 3u);
    EXPECT_EQ(parse_registry_export(written), contents);
}

TEST(RegistryExport, StringsAreZeroTerminated) {
    // A REG_SZ made from text stores its bytes plus one ending zero, so "ab" gives three bytes.
    const RegistryValue value = make_string_value("V", "ab");
    EXPECT_EQ(value.data, bytes({'a', 'b', 0}));
    // Reading stops at the first zero, and data with no zero at all is read whole.
    EXPECT_EQ(registry_string_text(RegistryValue{"V", kRegSz, bytes({'a', 0, 'b', 0})}), "a");
    EXPECT_EQ(registry_string_text(RegistryValue{"V", kRegSz, bytes({'a', 'b'})}), "ab");
}

// Input as editors, other tools or a user's hand leave it, and the written
// form it comes back in.
TEST(RegistryExport, AcceptsTheFormsOfOtherWritersAndWritesItsOwn) {
    const std::string key = "[HKEY_CURRENT_USER\\Software\\T]\n";
    // Each case holds a label for failure messages, the text to parse, and what writing it back
    // must give after kHeader. A hex(1) that ends in its zero is written as a quoted string, while
    // one without the zero stays hex. A key or value named twice, in any letter case, is merged
    // into its first place, keeping the first spelling and the later data.
    const struct {
        const char* what;
        std::string input;
        std::string written;
    } cases[] = {
        {"line breaks of Windows",
         "Windows Registry Editor Version "
         "5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\T]\r\n\"V\"=\"1\"\r\n\r\n",
         key + "\"V\"=\"1\"\n\n"},
        {"a UTF-8 byte order mark", "\xEF\xBB\xBF" + std::string(kHeader) + key + "\"V\"=\"1\"\n",
         key + "\"V\"=\"1\"\n\n"},
        {"comments and blank lines",
         std::string(kHeader) + "; made by hand\n\n\n" + key + "; note\n\"V\"=\"1\"\n",
         key + "\"V\"=\"1\"\n\n"},
        {"no final line break", std::string(kHeader) + key + "\"V\"=\"1\"", key + "\"V\"=\"1\"\n\n"},
        {"blanks around the parts", std::string(kHeader) + "  " + key + "  \"V\" = dword:A \t\n",
         key + "\"V\"=dword:0000000a\n\n"},
        {"capital letters", std::string(kHeader) + "[hkey_current_user\\Software\\T]\n\"V\"=HEX(B):0A,Ff\n",
         "[HKEY_CURRENT_USER\\Software\\T]\n\"V\"=hex(b):0a,ff\n\n"},
        {"one-digit bytes and blanks in hex", std::string(kHeader) + key + "\"V\"=hex: 1 , a,\\\n\t\t  ff\n",
         key + "\"V\"=hex:01,0a,ff\n\n"},
        {"a REG_SZ in hex", std::string(kHeader) + key + "\"V\"=hex(1):41,00\n", key + "\"V\"=\"A\"\n\n"},
        {"a REG_SZ in hex without its zero", std::string(kHeader) + key + "\"V\"=hex(1):41\n",
         key + "\"V\"=hex(1):41\n\n"},
        {"a short REG_DWORD", std::string(kHeader) + key + "\"V\"=hex(4):01\n", key + "\"V\"=hex(4):01\n\n"},
        {"a tab in a string", std::string(kHeader) + key + "\"V\"=\"a\tb\"\n", key + "\"V\"=\"a\tb\"\n\n"},
        {"an empty key", std::string(kHeader) + key, key + "\n"},
        {"a bracket inside a key name", std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\\a]b]\n",
         "[HKEY_CURRENT_USER\\Software\\a]b]\n\n"},
        {"a key named twice, in either case",
         std::string(kHeader) + key + "\"A\"=\"1\"\n[HKEY_CURRENT_USER\\Software\\Other]\n" +
             "[HKEY_CURRENT_USER\\SOFTWARE\\t]\n\"B\"=\"2\"\n",
         key + "\"A\"=\"1\"\n\"B\"=\"2\"\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\n"},
        {"a value named twice: the later data in the first place",
         std::string(kHeader) + key + "\"Ab\"=\"1\"\n\"C\"=\"2\"\n\"aB\"=dword:00000003\n",
         key + "\"Ab\"=dword:00000003\n\"C\"=\"2\"\n\n"},
    };
    // The loop catches parse errors so one refused case shows as a failure with its label and the
    // remaining cases still run.
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(write_registry_export(parse_registry_export(c.input)), std::string(kHeader) + c.written)
                << c.what;
        } catch (const RegistryExportError& error) {
            ADD_FAILURE() << c.what << ": " << error.what();
        }
    }
}

TEST(RegistryExport, RefusesWhatIsNotAHiveFile) {
    const std::string key = "[HKEY_CURRENT_USER\\Software\\T]\n";
    const std::string head = std::string(kHeader) + key;  // values start on line 4
    // Each input must be refused, and the message must hold the given piece. The piece is usually
    // the line number the error names; the whole-text limit is reported without a line.
    const struct {
        const char* what;
        std::string input;
        const char* message;
    } cases[] = {
        {"an empty text", "", "line 1:"},
        {"another header", "REGEDIT4\n\n" + key, "line 1:"},
        {"UTF-16", std::string("\xFF\xFEW\0i\0n\0", 8), "line 1:"},
        {"a value before any key", std::string(kHeader) + "\"V\"=\"1\"\n", "line 3:"},
        {"another root", std::string(kHeader) + "[HKEY_LOCAL_MACHINE\\Software]\n", "line 3:"},
        {"a root that only starts alike", std::string(kHeader) + "[HKEY_CURRENT_USERS\\Software]\n",
         "line 3:"},
        {"the root alone", std::string(kHeader) + "[HKEY_CURRENT_USER]\n", "line 3:"},
        {"a key deletion", std::string(kHeader) + "[-HKEY_CURRENT_USER\\Software\\T]\n", "line 3:"},
        {"an unclosed key line", std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\n", "line 3:"},
        {"an empty key part", std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\\\\T]\n", "line 3:"},
        {"a trailing backslash in a key", std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\\]\n",
         "line 3:"},
        {"an overlong key part",
         std::string(kHeader) + "[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\n", "line 3:"},
        {"a control character in a key", std::string(kHeader) + "[HKEY_CURRENT_USER\\So\x01]\n", "line 3:"},
        {"a value deletion", head + "\"V\"=-\n", "line 4:"},
        {"an unknown escape", head + "\"V\"=\"a\\nb\"\n", "line 4:"},
        {"a backslash at the end of a string", head + "\"V\"=\"a\\\n", "line 4:"},
        {"a missing closing quote", head + "\"V\"=\"abc\n", "line 4:"},
        {"text after the closing quote", head + "\"V\"=\"abc\" x\n", "line 4:"},
        {"a NUL in a string", head + std::string("\"V\"=\"a\0b\"\n", 10), "line 4:"},
        {"a line break inside quotes", head + "\"V\"=\"a\rb\"\n", "line 4:"},
        {"no equals sign", head + "\"V\" \"1\"\n", "line 4:"},
        {"an unquoted name", head + "V=\"1\"\n", "line 4:"},
        {"unknown data", head + "\"V\"=qword:1\n", "line 4:"},
        {"a dword of nine digits", head + "\"V\"=dword:000000001\n", "line 4:"},
        {"an empty dword", head + "\"V\"=dword:\n", "line 4:"},
        {"a dword with a sign", head + "\"V\"=dword:-1\n", "line 4:"},
        {"a byte of three digits", head + "\"V\"=hex:001\n", "line 4:"},
        {"a byte that is not hex", head + "\"V\"=hex:0g\n", "line 4:"},
        {"two commas", head + "\"V\"=hex:01,,02\n", "line 4:"},
        {"a comma at the end", head + "\"V\"=hex:01,\n", "line 4:"},
        {"a bad type", head + "\"V\"=hex(zz):01\n", "line 4:"},
        {"a type of nine digits", head + "\"V\"=hex(100000000):01\n", "line 4:"},
        {"an unclosed type", head + "\"V\"=hex(2:01\n", "line 4:"},
        {"hex data that ends with the file", head + "\"V\"=hex:01,\\\n", "line 4:"},
        {"an overlong value name", head + "\"" + std::string(16384, 'n') + "\"=\"1\"\n", "line 4:"},
        {"an overlong line", head + "; " + std::string(kMaxLineBytes, 'c') + "\n", "line 4:"},
        {"an overlong text", head + std::string(kMaxExportBytes, ';'), "longer than"},
    };
    // Reaching the failure line means the input parsed, which counts as a failure.
    for (const auto& c : cases) {
        try {
            parse_registry_export(c.input);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const RegistryExportError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.what << ": have \"" << error.what() << "\", want it to hold \"" << c.message << "\"";
        }
    }
}

TEST(RegistryExport, LargeValidInputsStayWithinTheLimits) {
    // Hex data of many continuation lines, up to the size limit.
    std::string hex = std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\\T]\n\"V\"=hex:00";
    const std::string line =
        ",\\\n  00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00";
    std::size_t lines = 0;
    // Adds whole continuation lines while the text plus the final line break still fits
    // kMaxExportBytes, so the input ends just under the limit.
    for (; hex.size() + line.size() + 1 <= kMaxExportBytes; ++lines) hex += line;
    hex += "\n";
    const RegistryExport big = parse_registry_export(hex);
    ASSERT_EQ(big.keys.size(), 1u);
    ASSERT_EQ(big.keys[0].values.size(), 1u);
    // The first 00 plus 25 bytes for each continuation line added.
    EXPECT_EQ(big.keys[0].values[0].data.size(), 1 + lines * 25);

    // Many keys, each named twice, must not take time that grows with their square.
    std::string keys(kHeader);
    // Names 10000 keys twice each. Every second mention merges into the first, so 10000 keys
    // remain.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 10000; ++i)
            keys += "[HKEY_CURRENT_USER\\K" + std::to_string(i) + "]\n\"V\"=\"1\"\n";
    }
    EXPECT_EQ(parse_registry_export(keys).keys.size(), 10000u);
}

TEST(RegistryExport, LongStringsAreWrittenInHexSoThatTheyReadBack) {
    // A quoted string this long would make a line past the reader's line limit, so the writer has
    // to switch to wrapped hex(1) lines; 73 is the hex of 's'.
    const std::string text(kMaxLineBytes, 's');
    const RegistryExport contents{{RegistryKey{"Software\\T", {make_string_value("V", text)}}}};
    const std::string written = write_registry_export(contents);
    EXPECT_NE(written.find("\"V\"=hex(1):73,73"), std::string::npos);
    EXPECT_EQ(parse_registry_export(written), contents);
}

// Random contents of every kind come back from their written form exactly,
// and the size functions add up to the written size.
TEST(RegistryExport, AnyContentsSurviveWritingAndReading) {
    // A fixed seed makes every run draw the same contents, so a failure can be repeated.
    std::mt19937 random(20240611);
    auto number = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Draws bytes from low up to 255. Names start at the space character, so they hold no control
    // characters; data starts at zero.
    auto some_bytes = [&](int length, int low) {
        std::vector<std::uint8_t> out;
        for (int i = 0; i < length; ++i) out.push_back(static_cast<std::uint8_t>(number(low, 255)));
        return out;
    };
    // The named types plus other type numbers, up to the largest 32-bit value, which can only be
    // written as hex(n).
    const std::uint32_t types[] = {0, kRegSz, kRegExpandSz, kRegBinary, kRegDword, 5, 7, 0xb, 0xffffffff};
    for (int round = 0; round < 200; ++round) {
        RegistryExport contents;
        const int keys = number(0, 4);
        for (int k = 0; k < keys; ++k) {
            RegistryKey key{"Software\\R" + std::to_string(k) + "\\" + std::string(number(1, 20), 'x'), {}};
            const int values = number(0, 6);
            for (int v = 0; v < values; ++v) {
                // Names may hold quotes, backslashes and UTF-8; the index keeps them apart.
                std::vector<std::uint8_t> name_bytes = some_bytes(number(0, 12), ' ');
                std::string name(name_bytes.begin(), name_bytes.end());
                // Appending '#' and the index keeps each value after the first apart from the
                // others, so none are merged. The first value may keep its bare name, even an
                // empty one.
                if (v > 0 || number(0, 1)) name += "#" + std::to_string(v);
                const std::uint32_t type = types[number(0, 8)];
                std::vector<std::uint8_t> data = some_bytes(number(0, 300), 0);
                // Half the REG_SZ values get printable text ending in a zero, which can be written
                // in quotes; the other half keep raw bytes.
                if (type == kRegSz && number(0, 1)) {
                    data = some_bytes(number(0, 80), ' ');
                    data.push_back(0);
                }
                // Half the dwords are cut to exactly four bytes so the dword: form is used; the
                // rest keep other lengths.
                if (type == kRegDword && number(0, 1)) data.resize(4);
                key.values.push_back(RegistryValue{name, type, data});
            }
            contents.keys.push_back(key);
        }
        const std::string written = write_registry_export(contents);
        // The header size plus each key's size and each value's size must equal the length of the
        // written text.
        std::size_t size = exported_header_size();
        for (const RegistryKey& key : contents.keys) {
            size += exported_key_size(key.path);
            for (const RegistryValue& value : key.values) size += exported_value_size(value);
        }
        EXPECT_EQ(size, written.size());
        try {
            ASSERT_EQ(parse_registry_export(written), contents) << written;
        } catch (const RegistryExportError& error) {
            FAIL() << error.what() << " in\n" << written;
        }
    }
}

// Names compare without regard to ASCII letter case, and a name that is a prefix of another is
// still different.
TEST(RegistryExport, NamesAndPaths) {
    EXPECT_TRUE(registry_names_equal("Software\\Tolvenk", "SOFTWARE\\tolvenk"));
    EXPECT_FALSE(registry_names_equal("Software", "Softwar"));
    EXPECT_FALSE(registry_names_equal("\xC5\xBC", "\xC5\xBB")) << "only ASCII letters fold";
    EXPECT_TRUE(valid_key_path("Software\\Tolvenk\\Vardelo"));
    // A key path of 255 characters is accepted and one of 256 is refused. Empty paths, leading,
    // trailing or doubled backslashes and tabs are refused too.
    EXPECT_TRUE(valid_key_path(std::string(255, 'k')));
    for (std::string_view path : {"", "\\A", "A\\", "A\\\\B", "A\tB"})
        EXPECT_FALSE(valid_key_path(path)) << path;
    EXPECT_FALSE(valid_key_path(std::string(256, 'k')));
    // Value names may be empty and may hold tabs, quotes and backslashes, but not a line break or
    // 16384 characters.
    EXPECT_TRUE(valid_value_name(""));
    EXPECT_TRUE(valid_value_name("a\tb \"\\"));
    EXPECT_FALSE(valid_value_name("a\nb"));
    EXPECT_FALSE(valid_value_name(std::string(16384, 'n')));
}

}  // namespace
}  // namespace vardelo
