/*
 * Tests load_settings and save_settings, which move the window's settings between a SettingsTarget
 * and a hive file under the temporary home. Each test either writes a hive and loads it into a
 * MemorySettingsTarget, or saves a target and inspects the file through stored_as, which parses it
 * and describes one value. The tests cover defaults, the order and kind of saved values, how
 * numbers and flags are read, and that foreign values are kept. They also cover saving under
 * concurrent writers, killed processes, write errors, unwritable locations, corrupt files and the
 * size limit. Forked ChildProcess instances run the saves that must race or fail.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>

#include "platform/registry_export.h"
#include "settings/settings_fixtures.h"
#include "support/hostile_files.h"

namespace vardelo {
namespace {

using settings_testing::control_name;
using settings_testing::hive_text;
using settings_testing::MemorySettingsTarget;
using settings_testing::read_text_file;
using settings_testing::TemporaryHome;
using settings_testing::write_text_file;
using enum OptionControl;

// The store's key as parsed paths hold it, without the HKEY_CURRENT_USER root.
constexpr std::string_view kStoreKey = "Software\\Tolvenk\\Vardelo";

std::vector<std::string> names_of(const std::vector<OptionControl>& controls) {
    std::vector<std::string> names;
    for (OptionControl control : controls) names.emplace_back(control_name(control));
    return names;
}

// Collects the checked controls in enum order over all twelve, so a comparison also catches extra
// or missing checks.
std::vector<std::string> checked_names(const SettingsTarget& target) {
    std::vector<OptionControl> checked;
    for (int i = 0; i < 12; ++i) {
        if (target.is_checked(static_cast<OptionControl>(i)))
            checked.push_back(static_cast<OptionControl>(i));
    }
    return names_of(checked);
}

std::vector<std::string> checked_sizes(const SettingsTarget& target) {
    std::vector<OptionControl> checked;
    for (OptionControl control : {ResSize1, ResSize2, ResSize3, ResSize4, ResSizeO, ResSizeU}) {
        if (target.is_checked(control)) checked.push_back(control);
    }
    return names_of(checked);
}

// A value as the tests compare it: "sz:TEXT", "dword:NUMBER" (signed), "type N"
// for other types, or "absent".
std::string describe(const RegistryValue* value) {
    if (!value) return "absent";
    if (value->type == kRegSz) return "sz:" + registry_string_text(*value);
    if (value->type == kRegDword && value->data.size() == 4) {
        std::uint32_t number = 0;
        // The data is little-endian: i runs from 3 down to 0, so data[3] ends up in the top byte.
        // For example, 78 00 00 00 gives 120, and e2 ff ff ff gives -30 after the signed cast.
        for (std::size_t i = 4; i-- > 0;) number = (number << 8) | value->data[i];
        return "dword:" + std::to_string(static_cast<std::int32_t>(number));
    }
    // Also covers a REG_DWORD whose data is not exactly four bytes.
    return "type " + std::to_string(value->type);
}

// Returns the first value matching both the key path and the name, each compared without ASCII
// case, or null when there is none.
const RegistryValue* find_in(const RegistryExport& contents, std::string_view key, std::string_view name) {
    for (const RegistryKey& stored : contents.keys) {
        if (!registry_names_equal(stored.path, key)) continue;
        for (const RegistryValue& value : stored.values) {
            if (registry_names_equal(value.name, name)) return &value;
        }
    }
    return nullptr;
}

// A forked process that runs work and exits with its result. Its outcome is
// the exit status, or 128 + the signal that ended it.
class ChildProcess {
public:
    // The fork happens in the initializer. The child runs work and leaves through _exit with its
    // result, so no destructors or test handlers copied from the parent run in it.
    template <typename Work>
    explicit ChildProcess(Work work) : pid_(::fork()) {
        if (pid_ == 0) ::_exit(work());
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running when the object is destroyed is killed and then reaped, so no test
    // leaves a process behind.
    ~ChildProcess() {
        if (pid_ > 0 && !outcome_) {
            ::kill(pid_, SIGKILL);
            outcome();
        }
    }

    // Polls without blocking, so callers can do other work while the child runs.
    bool running() {
        if (!outcome_) collect(WNOHANG);
        return !outcome_;
    }
    int outcome() {
        while (!outcome_) collect(0);
        return *outcome_;
    }

private:
    // A normal exit gives its status and a signal gives 128 plus its number. A wait interrupted by
    // EINTR leaves the outcome empty so outcome() retries; any other wait error gives -1.
    void collect(int flags) {
        int status = 0;
        const pid_t reaped = ::waitpid(pid_, &status, flags);
        if (reaped == pid_) outcome_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (reaped < 0 && errno != EINTR) outcome_ = -1;
    }

    pid_t pid_;
    std::optional<int> outcome_;
};

// Finds the names containing .tmp-, which the store's temporary files are expected to carry.
std::vector<std::string> leftover_temporaries(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp-") != std::string::npos) found.push_back(name);
    }
    return found;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    // Parses the hive file as it is now and describes one value of a section under the store's
    // key.
    std::string stored_as(std::string_view section, std::string_view name) const {
        const RegistryExport contents = parse_registry_export(read_text_file(home_.hive_file()));
        return describe(find_in(contents, std::string(kStoreKey) + "\\" + std::string(section), name));
    }
    void write_hive(const std::string& text) const { write_text_file(home_.hive_file(), text); }
    std::string hive_file_text() const { return read_text_file(home_.hive_file()); }

    TemporaryHome home_;
};

// A target far from the defaults, so that a load that skips a value shows.
MemorySettingsTarget scrambled_target() {
    // Picks a non-default choice in every group, turns OpenDir off, and sets a different size,
    // position and language.
    MemorySettingsTarget target;
    for (OptionControl control : {ResSize1, Compres3, DirCurrent}) target.set_checked(control, true);
    target.set_checked(OpenDir, false);
    target.set_custom_size_text("999");
    target.set_window_left(33);
    target.set_window_top(44);
    target.set_language_flag(7);
    return target;
}

// With no hive file, the load applies the defaults, keeps the window's current position, and
// writes a hive that holds only the store's empty key.
TEST_F(SettingsStoreTest, FirstStartAppliesTheDefaultsAndCreatesTheKeyEmpty) {
    MemorySettingsTarget target = scrambled_target();
    load_settings(target);

    EXPECT_EQ(checked_names(target),
              (std::vector<std::string>{"ResSize2", "Compres2", "DirPulpit", "OpenDir"}));
    EXPECT_EQ(target.custom_size_text(), "320");
    EXPECT_EQ(target.window_left(), 33) << "the position falls back to the window's current one";
    EXPECT_EQ(target.window_top(), 44);
    EXPECT_EQ(target.language_flag(), 0);
    EXPECT_EQ(hive_file_text(),
              "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo]\n\n");
}

// Five sections are written in a fixed order. Selections are saved as "0" or "1" strings; position
// and language are saved as dwords, so 120 is 78 hex and -30 is ffffffe2.
TEST_F(SettingsStoreTest, SaveWritesEveryValueInOrderWithItsKind) {
    MemorySettingsTarget target;
    for (OptionControl control : {ResSize3, Compres1, DirCurrent}) target.set_checked(control, true);
    target.set_checked(OpenDir, false);
    target.set_custom_size_text("800");
    target.set_window_left(120);
    target.set_window_top(-30);
    target.set_language_flag(1);
    save_settings(target);

    EXPECT_EQ(hive_file_text(),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\ImageSize]\n"
              "\"UserDefined\"=\"800\"\n"
              "\"Size1Sel\"=\"0\"\n"
              "\"Size2Sel\"=\"0\"\n"
              "\"Size3Sel\"=\"1\"\n"
              "\"Size4Sel\"=\"0\"\n"
              "\"Size5Sel\"=\"0\"\n"
              "\"Size6Sel\"=\"0\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\ImageCompression]\n"
              "\"Compr1Sel\"=\"1\"\n"
              "\"Compr2Sel\"=\"0\"\n"
              "\"Compr3Sel\"=\"0\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\DestinationDir]\n"
              "\"Current\"=\"1\"\n"
              "\"Desktop\"=\"0\"\n"
              "\"Open\"=\"0\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\WindowPosition]\n"
              "\"Left\"=dword:00000078\n"
              "\"Top\"=dword:ffffffe2\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\Settings]\n"
              "\"Language\"=dword:00000001\n"
              "\n");
}

// Size5Sel is the flag of ResSizeU, so the user-defined size is saved as Size5Sel 1 with every
// other size flag 0.
TEST_F(SettingsStoreTest, CustomSize1200RoundTrips) {
    MemorySettingsTarget saved;
    saved.set_checked(ResSizeU, true);
    saved.set_custom_size_text("1200");
    save_settings(saved);

    EXPECT_EQ(stored_as("ImageSize", "UserDefined"), "sz:1200");
    EXPECT_EQ(stored_as("ImageSize", "Size5Sel"), "sz:1");
    for (const char* other : {"Size1Sel", "Size2Sel", "Size3Sel", "Size4Sel", "Size6Sel"}) {
        EXPECT_EQ(stored_as("ImageSize", other), "sz:0") << other;
    }
    MemorySettingsTarget loaded = scrambled_target();
    load_settings(loaded);
    EXPECT_EQ(checked_sizes(loaded), std::vector<std::string>{"ResSizeU"});
    EXPECT_EQ(loaded.custom_size_text(), "1200");
}

// Every option, Very large included, comes back as it was saved.
TEST_F(SettingsStoreTest, EverySelectedOptionComesBack) {
    for (OptionControl control : {ResSize1, ResSize2, ResSize3, ResSize4, ResSizeO, ResSizeU, Compres1,
                                  Compres2, Compres3, DirCurrent, DirPulpit}) {
        for (bool open_dir : {false, true}) {
            MemorySettingsTarget saved;
            saved.set_checked(control, true);
            saved.set_checked(OpenDir, open_dir);
            save_settings(saved);
            MemorySettingsTarget loaded = scrambled_target();
            load_settings(loaded);
            EXPECT_EQ(checked_names(loaded), checked_names(saved))
                << control_name(control) << " open " << open_dir;
        }
    }
}

// The text is read as a whole number after leading blanks, with $ or 0x marking hex, so "$10" is
// stored as 16. Trailing text, zero, negatives and values past 2147483647 are stored as 1024
// instead.
TEST_F(SettingsStoreTest, CustomSizeIsStoredAsAPositiveNumberOr1024) {
    const struct {
        const char* text;
        const char* stored;
    } cases[] = {
        {"abc", "sz:1024"},       {"", "sz:1024"},
        {"0", "sz:1024"},         {"-5", "sz:1024"},
        {"1200", "sz:1200"},      {" \t77", "sz:77"},
        {"$10", "sz:16"},         {"0x7FFFFFFF", "sz:2147483647"},
        {"12 ", "sz:1024"},       {"2147483648", "sz:1024"},
        {"$FFFFFFFF", "sz:1024"},
    };
    for (const auto& c : cases) {
        MemorySettingsTarget target;
        target.set_custom_size_text(c.text);
        save_settings(target);
        EXPECT_EQ(stored_as("ImageSize", "UserDefined"), c.stored) << "custom size text \"" << c.text << "\"";
    }
}

// The load shows the stored number as text without checking its sign, so "-5" stays. A dword is
// read too, and " 0x1F" shows as 31. A missing or unreadable value shows 320.
TEST_F(SettingsStoreTest, StoredCustomSizeIsShownAsReadWithoutCheckingItsSign) {
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"\"UserDefined\"=\"abc\"", "320"},        {"\"UserDefined\"=\"-5\"", "-5"},
        {"\"UserDefined\"=\"\"", "320"},           {"\"UserDefined\"=\" 0x1F\"", "31"},
        {"\"UserDefined\"=dword:00000280", "640"}, {"\"Other\"=\"700\"", "320"},
    };
    for (const auto& c : cases) {
        write_hive(hive_text({{"ImageSize", {c.line}}}));
        MemorySettingsTarget target;
        load_settings(target);
        EXPECT_EQ(target.custom_size_text(), c.shown) << c.line;
    }
}

// The flags are read from Size1Sel to Size6Sel and check ResSize1, ResSize2, ResSize3, ResSizeO,
// ResSizeU and ResSize4 in that order. A flag set to 1 clears the others, so the last one set
// wins. In the first case, Size1Sel checks ResSize1, the missing Size2Sel checks ResSize2, and
// Size4Sel then leaves only ResSizeO.
TEST_F(SettingsStoreTest, TheSizeFlagReadLastWins) {
    const struct {
        std::vector<std::string> lines;
        std::vector<std::string> selected;
    } cases[] = {
        // Size2Sel is missing and so on by default, but Original is read after it.
        {{"\"Size1Sel\"=\"1\"", "\"Size4Sel\"=\"1\""}, {"ResSizeO"}},
        {{"\"Size1Sel\"=\"0\"", "\"Size2Sel\"=\"0\"", "\"Size3Sel\"=\"0\"", "\"Size4Sel\"=\"0\"",
          "\"Size5Sel\"=\"0\""},
         {}},
        {{"\"Size2Sel\"=\"0\"", "\"Size5Sel\"=\"1\"", "\"Size6Sel\"=\"1\""}, {"ResSize4"}},
        {{"\"Size2Sel\"=\"1\"", "\"Size3Sel\"=\"1\""}, {"ResSize3"}},
    };
    for (const auto& c : cases) {
        write_hive(hive_text({{"ImageSize", c.lines}}));
        MemorySettingsTarget target = scrambled_target();
        load_settings(target);
        EXPECT_EQ(checked_sizes(target), c.selected) << ::testing::PrintToString(c.lines);
    }
}

// A flag may be stored as a string or a dword and is on when it reads as a nonzero number, and it
// is always saved back as "1" or "0". In these cases, text that is not a number leaves Open on and
// Current off.
TEST_F(SettingsStoreTest, FlagsReadByTheirNumberAndAreSavedAsText) {
    const struct {
        const char* name;
        OptionControl control;
        const char* data;
        bool on;
    } cases[] = {
        {"Open", OpenDir, "\"2\"", true},
        {"Open", OpenDir, "\"-1\"", true},
        {"Open", OpenDir, "dword:00000001", true},
        {"Open", OpenDir, "dword:00000000", false},
        {"Open", OpenDir, "\"yes\"", true},
        {"Open", OpenDir, "\"0\"", false},
        {"Open", OpenDir, "\" 0x0\"", false},
        {"Current", DirCurrent, "\"yes\"", false},
        {"Current", DirCurrent, "dword:00000005", true},
    };
    for (const auto& c : cases) {
        const std::string line = "\"" + std::string(c.name) + "\"=" + c.data;
        // Desktop is read after Current and is on by default, which would clear Current.
        write_hive(hive_text({{"DestinationDir", {line, "\"Desktop\"=\"0\""}}}));
        MemorySettingsTarget target;
        load_settings(target);
        EXPECT_EQ(target.is_checked(c.control), c.on) << line;
        save_settings(target);
        EXPECT_EQ(stored_as("DestinationDir", c.name), c.on ? "sz:1" : "sz:0") << line;
    }
}

// A maximised window's position is not saved, so Left and Top keep both their stored data and
// their kinds.
TEST_F(SettingsStoreTest, MaximisedCloseLeavesThePositionAsItWas) {
    write_hive(hive_text({{"WindowPosition", {"\"Left\"=dword:0000012c", "\"Top\"=\"200\""}}}));
    MemorySettingsTarget target;
    target.set_window_left(-8);
    target.set_window_top(-8);
    target.set_maximised(true);
    save_settings(target);
    EXPECT_EQ(stored_as("WindowPosition", "Left"), "dword:300");
    EXPECT_EQ(stored_as("WindowPosition", "Top"), "sz:200");
}

// A maximised save writes no Left at all, and a later load still starts the window at 10, 50.
TEST_F(SettingsStoreTest, PositionNeverSavedStartsAt10And50) {
    MemorySettingsTarget maximised;
    maximised.set_window_left(-8);
    maximised.set_window_top(-8);
    maximised.set_maximised(true);
    save_settings(maximised);
    EXPECT_EQ(stored_as("WindowPosition", "Left"), "absent");

    MemorySettingsTarget next;
    load_settings(next);
    EXPECT_EQ(next.window_left(), 10);
    EXPECT_EQ(next.window_top(), 50);
}

// An integer keeps the kind it was stored in: a string stays a string and a dword stays a dword.
// The text " -$10" loads as -16.
TEST_F(SettingsStoreTest, IntegersKeepTheirKind) {
    const struct {
        const char* section;
        const char* name;
        const char* line;
        std::int32_t loaded;
        std::int32_t saved;
        const char* stored;
    } cases[] = {
        {"WindowPosition", "Left", "\"Left\"=\"100\"", 100, 150, "sz:150"},
        {"WindowPosition", "Left", "\"Left\"=\" -$10\"", -16, -20, "sz:-20"},
        {"WindowPosition", "Top", "\"Top\"=dword:00000064", 100, 80, "dword:80"},
        {"WindowPosition", "Top", "\"Top\"=dword:fffffff6", -10, -10, "dword:-10"},
        {"Settings", "Language", "\"Language\"=dword:00000002", 2, 2, "dword:2"},
        {"Settings", "Language", "\"Language\"=\"2\"", 2, 2, "sz:2"},
    };
    for (const auto& c : cases) {
        write_hive(hive_text({{c.section, {c.line}}}));
        MemorySettingsTarget target;
        load_settings(target);
        const bool is_language = std::string_view(c.name) == "Language";
        const bool is_left = std::string_view(c.name) == "Left";
        EXPECT_EQ(is_language ? target.language_flag()
                  : is_left   ? target.window_left()
                              : target.window_top(),
                  c.loaded)
            << c.line;
        if (is_language) target.set_language_flag(c.saved);
        if (is_left) target.set_window_left(c.saved);
        if (!is_language && !is_left) target.set_window_top(c.saved);
        save_settings(target);
        EXPECT_EQ(stored_as(c.section, c.name), c.stored) << c.line;
    }
}

// Integers stored in any other type are replaced by dwords. Top gets 50, which is where the target
// starts.
TEST_F(SettingsStoreTest, IntegerOfAnotherTypeIsReplacedByADword) {
    write_hive(
        hive_text({{"Settings", {"\"Language\"=hex(2):31,00"}}, {"WindowPosition", {"\"Top\"=hex:05"}}}));
    MemorySettingsTarget target;
    target.set_language_flag(1);
    save_settings(target);
    EXPECT_EQ(stored_as("Settings", "Language"), "dword:1");
    EXPECT_EQ(stored_as("WindowPosition", "Top"), "dword:50");
}

// The load applies values in the order it reads them and throws at the first one of an unusable
// type, keeping what was already applied. ImageSize is applied, while Compr3Sel and every later
// section never reach the target. Depending on the value's type and data, the message is either
// "Failed to get data" or "Invalid data type".
TEST_F(SettingsStoreTest, ValueOfAnotherTypeStopsTheLoadThere) {
    const struct {
        const char* data;
        const char* message;
    } cases[] = {
        {"hex(2):25,00,55,00,53,00,45,00,52,00,00,00", "Failed to get data for 'Compr1Sel'"},
        {"hex(2):41,00", "Invalid data type for 'Compr1Sel'"},
        {"hex:01,02,03,04", "Invalid data type for 'Compr1Sel'"},
        {"hex(0):", "Invalid data type for 'Compr1Sel'"},
        {"hex(b):01,00,00,00,00,00,00,00", "Failed to get data for 'Compr1Sel'"},
        {"hex(4):01,00,00,00,00", "Failed to get data for 'Compr1Sel'"},
    };
    for (const auto& c : cases) {
        write_hive(hive_text({
            {"ImageSize", {"\"UserDefined\"=\"700\"", "\"Size2Sel\"=\"0\"", "\"Size3Sel\"=\"1\""}},
            {"ImageCompression", {"\"Compr1Sel\"=" + std::string(c.data), "\"Compr3Sel\"=\"1\""}},
            {"DestinationDir", {"\"Open\"=\"0\""}},
            {"WindowPosition", {"\"Left\"=dword:000001f4"}},
            {"Settings", {"\"Language\"=dword:00000001"}},
        }));
        MemorySettingsTarget target;
        try {
            load_settings(target);
            ADD_FAILURE() << "the load went past " << c.data;
        } catch (const SettingsError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_EQ(target.custom_size_text(), "700") << "read before the failing value";
        EXPECT_EQ(checked_names(target),
                  (std::vector<std::string>{"ResSize3", "Compres2", "DirPulpit", "OpenDir"}))
            << c.data;
        EXPECT_EQ(target.window_left(), 10);
        EXPECT_EQ(target.window_top(), 50);
        EXPECT_EQ(target.language_flag(), 0);
    }
}

// A save changes only the store's own values. Every other value, including @, rare types and a
// whole unrelated key, must come back as the same line and parse equal.
TEST_F(SettingsStoreTest, ValuesTheStoreDoesNotKnowSurviveASaveByteForByte) {
    const std::vector<std::string> unknown_lines = {
        "\"Note\"=\"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \\\"cytat\\\" C:\\\\temp\"",
        "\"Path\"=hex(2):25,00,55,00,53,00,45,00,52,00,50,00,52,00,4f,00,46,00,49,00,4c,\\\n"
        "  00,45,00,25,00,00,00",
        "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00",
        "\"Big\"=hex(b):ff,ff,ff,ff,ff,ff,ff,7f",
        "\"Nothing\"=hex(0):",
        "\"Odd\"=hex(ffff0000):de,ad",
        "@=\"default value\"",
    };
    std::string text =
        hive_text({{"ImageSize", {unknown_lines[0], unknown_lines[1], "\"UserDefined\"=\"640\""}},
                   {"Settings", {unknown_lines[2], unknown_lines[3], unknown_lines[4]}}});
    text += "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Other]\n" + unknown_lines[5] + "\n" + unknown_lines[6] +
            "\n\n";
    write_hive(text);
    const RegistryExport before = parse_registry_export(text);

    MemorySettingsTarget target;
    target.set_custom_size_text("1600");
    save_settings(target);

    const std::string saved_text = hive_file_text();
    for (const std::string& line : unknown_lines) {
        EXPECT_NE(saved_text.find(line + "\n"), std::string::npos) << "missing: " << line << "\nin:\n"
                                                                   << saved_text;
    }
    const RegistryExport after = parse_registry_export(saved_text);
    for (const RegistryKey& key : before.keys) {
        for (const RegistryValue& value : key.values) {
            if (value.name == "UserDefined") continue;
            const RegistryValue* kept = find_in(after, key.path, value.name);
            ASSERT_NE(kept, nullptr) << key.path << " " << value.name;
            EXPECT_EQ(*kept, value) << key.path << " " << value.name;
        }
    }
    EXPECT_EQ(stored_as("ImageSize", "UserDefined"), "sz:1600");
}

// Each save of either target alone gives a known text, so any other text seen during the race
// means a reader caught a partly written file.
TEST_F(SettingsStoreTest, TwoCopiesSavingAtOnceNeverTearTheFile) {
    MemorySettingsTarget first;
    for (OptionControl control : {ResSize1, Compres1, DirCurrent}) first.set_checked(control, true);
    first.set_custom_size_text("111");
    first.set_window_left(1);
    first.set_window_top(2);
    MemorySettingsTarget second;
    for (OptionControl control : {ResSizeU, Compres3}) second.set_checked(control, true);
    second.set_checked(OpenDir, false);
    second.set_custom_size_text("2222");
    second.set_window_left(3000);
    second.set_window_top(4000);
    second.set_language_flag(1);
    // What a save of each leaves, alone.
    save_settings(second);
    const std::string second_text = hive_file_text();
    save_settings(first);
    const std::string first_text = hive_file_text();
    ASSERT_NE(first_text, second_text);

    constexpr int kSavesEach = 40;
    // Each child saves its target kSavesEach times and exits 1 on any exception. The target is
    // captured by reference and is found in the child's copy of memory after the fork.
    auto saver = [](const MemorySettingsTarget& target) {
        return [&target] {
            try {
                for (int i = 0; i < kSavesEach; ++i) save_settings(target);
                return 0;
            } catch (const std::exception&) {
                return 1;
            }
        };
    };
    ChildProcess first_child(saver(first));
    ChildProcess second_child(saver(second));

    // Read the file without the lock while both save: the rename must never
    // show a half-written file.
    int reads = 0;
    std::optional<std::string> torn;
    // Keeps reading while either child still runs, and counts the reads.
    while (first_child.running() || second_child.running()) {
        const std::string seen = hive_file_text();
        ++reads;
        // Only the first torn text is kept, for the failure message.
        if (seen != first_text && seen != second_text && !torn) torn = seen;
    }
    EXPECT_EQ(first_child.outcome(), 0);
    EXPECT_EQ(second_child.outcome(), 0);
    EXPECT_FALSE(torn) << "a reader saw:\n" << torn.value_or("");
    const std::string final_text = hive_file_text();
    EXPECT_TRUE(final_text == first_text || final_text == second_text) << final_text;
    EXPECT_EQ(leftover_temporaries(home_.settings_folder()), std::vector<std::string>{});
    // The number of reads made during the race is recorded with the test's result.
    RecordProperty("unlocked_reads", reads);
}

TEST_F(SettingsStoreTest, SaveKilledWhileWritingLeavesTheOldFile) {
    MemorySettingsTarget before;
    before.set_custom_size_text("640");
    save_settings(before);
    const std::string old_text = hive_file_text();

    // The file-size limit kills the saving process with SIGXFSZ in the middle
    // of writing the new text.
    ChildProcess child([] {
        ::signal(SIGXFSZ, SIG_DFL);
        // A 64-byte limit is smaller than the header plus the store's key line, so writing the new
        // text passes it and the kernel's SIGXFSZ kills the child.
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        MemorySettingsTarget after;
        after.set_checked(ResSize4, true);
        after.set_custom_size_text("1600");
        after.set_language_flag(1);
        save_settings(after);
        return 0;
    });
    // 128 + SIGXFSZ means the child was killed by that signal rather than exiting on its own.
    ASSERT_EQ(child.outcome(), 128 + SIGXFSZ) << "the save was not killed part-way";
    EXPECT_EQ(hive_file_text(), old_text);
    // Exactly one temporary file remains, which shows the kill happened during the write and not
    // before it.
    EXPECT_EQ(leftover_temporaries(home_.settings_folder()).size(), 1u) << "the kill came before the write";

    MemorySettingsTarget loaded;
    load_settings(loaded);
    EXPECT_EQ(loaded.custom_size_text(), "640");
    EXPECT_EQ(checked_sizes(loaded), std::vector<std::string>{"ResSize2"});
    EXPECT_EQ(leftover_temporaries(home_.settings_folder()), std::vector<std::string>{})
        << "the next start removes what the killed save left";
}

// Here SIGXFSZ is ignored, so the oversized write fails with an error instead of killing the
// child. The save must report the file's name and remove its temporary file.
TEST_F(SettingsStoreTest, FailedWriteReportsTheFileAndKeepsTheOldOne) {
    MemorySettingsTarget before;
    save_settings(before);
    const std::string old_text = hive_file_text();

    // Exit codes: 0 the expected error, 1 no error, 2 another error.
    ChildProcess child([] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        MemorySettingsTarget after;
        after.set_custom_size_text("1600");
        try {
            save_settings(after);
            return 1;
        } catch (const SettingsError& error) {
            const std::string message = error.what();
            const bool expected = message.starts_with("The settings file cannot be written: ") &&
                                  message.find("Vardelo.reg") != std::string::npos;
            return expected ? 0 : 2;
        }
    });
    EXPECT_EQ(child.outcome(), 0);
    EXPECT_EQ(hive_file_text(), old_text);
    EXPECT_EQ(leftover_temporaries(home_.settings_folder()), std::vector<std::string>{});
}

// Each unreadable file is kept aside with its bytes unchanged, the defaults are applied, and a
// fresh hive holding only the store's key is written in its place. The three cases are UTF-16
// text, hex data cut off at the end, and an unknown escape.
TEST_F(SettingsStoreTest, CorruptFileIsKeptAsideAndTheDefaultsApply) {
    const std::string cases[] = {
        std::string("\xFF\xFEW\0i\0n\0", 8),
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\ImageSize]\n"
        "\"Size1Sel\"=\"1\"\n\"UserDefined\"=hex:01,\\\n",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\ImageSize]\n"
        "\"UserDefined\"=\"12\\n\"\n",
    };
    for (const std::string& corrupt : cases) {
        // Removes the files kept aside by earlier cases, so only this case's file is counted.
        std::filesystem::remove_all(home_.settings_folder());
        write_hive(corrupt);
        MemorySettingsTarget target = scrambled_target();
        load_settings(target);

        EXPECT_EQ(checked_sizes(target), std::vector<std::string>{"ResSize2"});
        EXPECT_EQ(target.custom_size_text(), "320");
        std::vector<std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(home_.settings_folder())) {
            const std::string name = entry.path().filename().string();
            // Files kept aside are named after the hive file followed by .bad- and a suffix.
            if (name.starts_with("Vardelo.reg.bad-")) kept.push_back(read_text_file(entry.path().string()));
        }
        EXPECT_EQ(kept, std::vector<std::string>{corrupt});
        EXPECT_EQ(
            hive_file_text(),
            "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo]\n\n");
    }
}

// XDG_CONFIG_HOME names a plain file, so the settings folder cannot be made. The load throws
// before changing the target, and a save throws as well.
TEST_F(SettingsStoreTest, LocationThatCannotHoldTheFileIsReported) {
    write_text_file(home_.home() + "/plain-file", "not a folder");
    ::setenv("XDG_CONFIG_HOME", (home_.home() + "/plain-file").c_str(), 1);
    MemorySettingsTarget target = scrambled_target();
    const std::vector<std::string> before = checked_names(target);
    try {
        load_settings(target);
        ADD_FAILURE() << "no error";
    } catch (const SettingsError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("The settings file cannot be opened: "))
            << error.what();
    }
    EXPECT_EQ(checked_names(target), before);
    EXPECT_THROW(save_settings(target), SettingsError);
}

TEST_F(SettingsStoreTest, ReadOnlySettingsStillLoadAndASaveIsReported) {
    if (::geteuid() == 0) GTEST_SKIP() << "file modes do not bind the superuser";
    write_hive(hive_text({{"ImageSize", {"\"UserDefined\"=\"900\""}}}));
    const std::string old_text = hive_file_text();
    // Makes the settings folder read-only, so files in it cannot be created or renamed.
    std::filesystem::permissions(home_.settings_folder(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    MemorySettingsTarget target;
    EXPECT_NO_THROW(load_settings(target));
    EXPECT_EQ(target.custom_size_text(), "900");
    target.set_custom_size_text("1000");
    EXPECT_THROW(save_settings(target), SettingsError);
    EXPECT_EQ(hive_file_text(), old_text);
}

// A hive text of exactly `size` bytes: `text` followed by a key of long strings.
std::string padded_to(std::string text, std::size_t size) {
    // Appends a Filler key of F100, F101 and so on, each holding at most 60000 x's, until the text
    // reaches exactly size bytes.
    text += "[HKEY_CURRENT_USER\\Software\\Filler]\n";
    // Ten bytes per line besides the x's, which holds while the index has three digits and the
    // name is four characters.
    const std::size_t line_overhead = std::string("\"F000\"=\"\"\n").size();
    for (int index = 100;; ++index) {
        // Leaves one byte for the blank line that closes the Filler key.
        const std::size_t room = size - text.size() - 1;  // the blank line that ends the key
        const std::size_t length = std::min<std::size_t>(room - line_overhead, 60000);
        text += "\"F" + std::to_string(index) + "\"=\"" + std::string(length, 'x') + "\"\n";
        // A line shorter than the maximum has filled the remaining room exactly, so the loop ends.
        if (length < 60000) break;
    }
    return text + "\n";
}

// The hive is exactly at kMaxExportBytes, and the save changes values in order, in place. "1300"
// has the same length as "1200", and the flags swap "0" for "1", so those fit. Left as "1000" is
// one byte longer than "100", so that value fails and the save stops.
TEST_F(SettingsStoreTest, FullHiveStopsTheSaveAtTheValueThatDoesNotFit) {
    const std::string text = padded_to(
        hive_text({
            {"ImageSize",
             {"\"UserDefined\"=\"1200\"", "\"Size1Sel\"=\"0\"", "\"Size2Sel\"=\"1\"", "\"Size3Sel\"=\"0\"",
              "\"Size4Sel\"=\"0\"", "\"Size5Sel\"=\"0\"", "\"Size6Sel\"=\"0\""}},
            {"ImageCompression", {"\"Compr1Sel\"=\"0\"", "\"Compr2Sel\"=\"1\"", "\"Compr3Sel\"=\"0\""}},
            {"DestinationDir", {"\"Current\"=\"0\"", "\"Desktop\"=\"1\"", "\"Open\"=\"1\""}},
            {"WindowPosition", {"\"Left\"=\"100\"", "\"Top\"=\"100\""}},
            {"Settings", {"\"Language\"=dword:00000000"}},
        }),
        kMaxExportBytes);
    ASSERT_EQ(text.size(), kMaxExportBytes);
    // The fixture must already be in the written form; otherwise the size after a rewrite would
    // differ from the size of the text.
    ASSERT_EQ(write_registry_export(parse_registry_export(text)), text)
        << "the fixture is not in the written form";
    write_hive(text);

    MemorySettingsTarget target;
    target.set_checked(ResSize1, true);
    target.set_custom_size_text("1300");
    target.set_window_left(1000);  // one byte longer as text
    target.set_language_flag(1);
    try {
        save_settings(target);
        ADD_FAILURE() << "the save went through";
    } catch (const SettingsError& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to set data for 'Left'");
    }
    // Values set before the failing one stay in the file, while Language after it keeps its old
    // dword.
    EXPECT_EQ(stored_as("ImageSize", "UserDefined"), "sz:1300") << "written before the failure";
    EXPECT_EQ(stored_as("ImageSize", "Size1Sel"), "sz:1");
    EXPECT_EQ(stored_as("WindowPosition", "Left"), "sz:100");
    EXPECT_EQ(stored_as("Settings", "Language"), "dword:0") << "after the failure";
}

// With only 20 bytes free, even the line naming the first section does not fit, so creating
// ImageSize fails and the file stays unchanged.
TEST_F(SettingsStoreTest, FullHiveRefusesANewSection) {
    const std::string text = padded_to(
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo]\n\n",
        kMaxExportBytes - 20);
    write_hive(text);
    MemorySettingsTarget target;
    try {
        save_settings(target);
        ADD_FAILURE() << "the save went through";
    } catch (const SettingsError& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to create key ImageSize");
    }
    EXPECT_EQ(hive_file_text(), text);
}

// A file that parses but would be longer than the reader's limit written back
// could never be saved again: it is kept aside like an unreadable one and the
// settings are saved fresh, and saved again after that.
TEST_F(SettingsStoreTest, FileThatCannotBeWrittenBackIsKeptAsideAndSavedFresh) {
    // A text that parses within the limit but grows past it when written back.
    const std::string text = testing::expanding_hive_text(1040143);
    ASSERT_LE(text.size(), kMaxExportBytes);
    ASSERT_GT(write_registry_export(parse_registry_export(text)).size(), kMaxExportBytes)
        << "the fixture no longer grows when written";
    write_hive(text);

    const MemorySettingsTarget saved = scrambled_target();
    // The save does not fail: the old file is kept aside and the settings are written fresh, with
    // 999 from scrambled_target.
    ASSERT_NO_THROW(save_settings(saved));
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(home_.settings_folder())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("Vardelo.reg.bad-")) kept.push_back(read_text_file(entry.path().string()));
    }
    EXPECT_EQ(kept, std::vector<std::string>{text});
    EXPECT_EQ(stored_as("ImageSize", "UserDefined"), "sz:999");

    // A second save then works on the fresh file, and a load returns exactly what it saved.
    MemorySettingsTarget again = saved;
    again.set_custom_size_text("1111");
    ASSERT_NO_THROW(save_settings(again));
    MemorySettingsTarget loaded;
    load_settings(loaded);
    EXPECT_EQ(loaded.custom_size_text(), "1111");
    EXPECT_EQ(checked_names(loaded), checked_names(again));
}

}  // namespace
}  // namespace vardelo
