/*
 * Loads and saves the main window's options through a Hive file. Each call opens the hive, makes
 * sure the store key exists, reads or writes every value in a fixed order, and closes it.
 * kFlagValues drives both directions, so a flag is read and written under the same section and
 * name. Failures of the hive and of the file become SettingsError carrying the message to show,
 * and with_store closes the hive even after a failed step.
 */
#include "settings/settings_store.h"

#include <array>
#include <memory>
#include <string_view>

#include "platform/hive.h"
#include "platform/file_errors.h"
#include "settings/value_reading.h"

namespace vardelo {

namespace {

constexpr std::string_view kStoreKey = "Software\\Tolvenk\\Vardelo";
constexpr std::string_view kImageSize = "ImageSize";
constexpr std::string_view kImageCompression = "ImageCompression";
constexpr std::string_view kDestinationDir = "DestinationDir";
constexpr std::string_view kWindowPosition = "WindowPosition";
constexpr std::string_view kSettings = "Settings";

// Used when UserDefined is missing. kCustomSizeWhenInvalid is what a save writes in place of a
// custom size text that does not read as a positive number.
constexpr std::int32_t kCustomSizeDefault = 320;
constexpr std::int32_t kCustomSizeWhenInvalid = 1024;

// One row of kFlagValues: the section under the store key, the value name, the control it sets,
// and the state used when the value is missing.
struct FlagValue {
    std::string_view section;
    std::string_view name;
    OptionControl control;
    bool default_on;
};

// In the order of reading and writing. Size4Sel belongs to Original and
// Size5Sel to Custom; Very large has Size6Sel, read after the other size flags
// so that it wins only when it is on.
constexpr std::array<FlagValue, 12> kFlagValues = {{
    {kImageSize, "Size1Sel", OptionControl::ResSize1, false},
    {kImageSize, "Size2Sel", OptionControl::ResSize2, true},
    {kImageSize, "Size3Sel", OptionControl::ResSize3, false},
    {kImageSize, "Size4Sel", OptionControl::ResSizeO, false},
    {kImageSize, "Size5Sel", OptionControl::ResSizeU, false},
    {kImageSize, "Size6Sel", OptionControl::ResSize4, false},
    {kImageCompression, "Compr1Sel", OptionControl::Compres1, false},
    {kImageCompression, "Compr2Sel", OptionControl::Compres2, true},
    {kImageCompression, "Compr3Sel", OptionControl::Compres3, false},
    {kDestinationDir, "Current", OptionControl::DirCurrent, false},
    {kDestinationDir, "Desktop", OptionControl::DirPulpit, true},
    {kDestinationDir, "Open", OptionControl::OpenDir, true},
}};

std::string section_key(std::string_view section) {
    return std::string(kStoreKey) + "\\" + std::string(section);
}

// The store key is created on every open, loads included. A hive that refuses it is reported as
// SettingsError rather than HiveLimitExceeded.
std::unique_ptr<Hive> open_store(const std::string& hive_path) {
    std::unique_ptr<Hive> hive;
    try {
        hive = std::make_unique<Hive>(hive_path);
    } catch (const FileError& error) {
        throw SettingsError(std::string("The settings file cannot be opened: ") + error.what());
    }
    try {
        hive->create_key(kStoreKey);
    } catch (const HiveLimitExceeded&) {
        throw SettingsError("Failed to create key " + std::string(kStoreKey));
    }
    return hive;
}

void close_store(Hive& hive) {
    try {
        hive.close();
    } catch (const FileError& error) {
        throw SettingsError(std::string("The settings file cannot be written: ") + error.what());
    }
}

// Runs work on the open store and closes it, also when work fails: what work
// did before its failure is saved, as a registry would have kept it. Then the
// failure of work is the one reported.
template <typename Work>
void with_store(const std::string& hive_path, Work work) {
    const std::unique_ptr<Hive> hive = open_store(hive_path);
    try {
        work(*hive);
    } catch (...) {
        try {
            // A failure to close here is dropped, so that the rethrow below reports the failure of
            // work and not of closing.
            hive->close();
        } catch (const std::exception&) {
        }
        throw;
    }
    // Only this close, reached after work succeeded, turns a FileError into SettingsError.
    close_store(*hive);
}

void read_all_values(const Hive& hive, SettingsTarget& target) {
    const std::int32_t custom_size =
        read_integer(hive, section_key(kImageSize), "UserDefined", kCustomSizeDefault);
    target.set_custom_size_text(std::to_string(custom_size));
    // Reads go in table order through set_checked, so the last radio button read as on wins. With
    // Size2Sel "1" and Size6Sel "1", Very large ends up checked. Size6Sel "0" only clears Very
    // large and leaves Medium checked.
    for (const FlagValue& flag : kFlagValues) {
        target.set_checked(flag.control,
                           read_flag(hive, section_key(flag.section), flag.name, flag.default_on));
    }
    const std::string position = section_key(kWindowPosition);
    // The current position is the default, so a missing Left or Top leaves the window where it is.
    target.set_window_left(read_integer(hive, position, "Left", target.window_left()));
    target.set_window_top(read_integer(hive, position, "Top", target.window_top()));
    target.set_language_flag(read_integer(hive, section_key(kSettings), "Language", 0));
}

void put_value(Hive& hive, std::string_view section, RegistryValue value) {
    try {
        // Creating the section key before each write lets a value go into a section that does not
        // exist yet. The error names the section alone, not the full path.
        hive.create_key(section_key(section));
    } catch (const HiveLimitExceeded&) {
        throw SettingsError("Failed to create key " + std::string(section));
    }
    // The name is copied before value is moved into set_value, so the error message can still name
    // it.
    const std::string name = value.name;
    try {
        hive.set_value(section_key(section), std::move(value));
    } catch (const HiveLimitExceeded&) {
        throw SettingsError("Failed to set data for '" + name + "'");
    }
}

void put_string(Hive& hive, std::string_view section, std::string_view name, std::string_view text) {
    put_value(hive, section, make_string_value(std::string(name), text));
}

// A number that already exists as a string stays a string; anything else
// becomes a REG_DWORD.
void put_integer(Hive& hive, std::string_view section, std::string_view name, std::int32_t number) {
    // A missing value, a REG_DWORD and any other type all take the second branch. Negative numbers
    // are stored by their 32-bit pattern: -5 becomes 0xFFFFFFFB, which read_integer turns back
    // into -5.
    const RegistryValue* existing = hive.find_value(section_key(section), name);
    if (existing && existing->type == kRegSz) {
        put_string(hive, section, name, std::to_string(number));
    } else {
        put_value(hive, section, make_dword_value(std::string(name), static_cast<std::uint32_t>(number)));
    }
}

std::string custom_size_to_store(const std::string& text) {
    // Text that does not convert, and numbers of 0 or below, both become 1024. So "abc", "0" and
    // "-3" give "1024", " 640" gives "640", and "$200" gives "512".
    const std::int32_t size = parse_integer_text(text).value_or(kCustomSizeWhenInvalid);
    return std::to_string(size > 0 ? size : kCustomSizeWhenInvalid);
}

void write_all_values(Hive& hive, const SettingsTarget& target) {
    put_string(hive, kImageSize, "UserDefined", custom_size_to_store(target.custom_size_text()));
    for (const FlagValue& flag : kFlagValues) {
        // Flags are always written as REG_SZ "1" or "0", whatever type they had before.
        put_string(hive, flag.section, flag.name, target.is_checked(flag.control) ? "1" : "0");
    }
    // While the window is maximised, Left and Top keep whatever the hive already held.
    if (!target.window_maximised()) {
        put_integer(hive, kWindowPosition, "Left", target.window_left());
        put_integer(hive, kWindowPosition, "Top", target.window_top());
    }
    put_integer(hive, kSettings, "Language", target.language_flag());
}

std::string hive_path_or_error() {
    try {
        return default_hive_path();
    } catch (const FileError& error) {
        throw SettingsError(error.what());
    }
}

}  // namespace

void load_settings(SettingsTarget& target) { load_settings(target, hive_path_or_error()); }

void load_settings(SettingsTarget& target, const std::string& hive_path) {
    with_store(hive_path, [&target](Hive& hive) { read_all_values(hive, target); });
}

void save_settings(const SettingsTarget& target) { save_settings(target, hive_path_or_error()); }

void save_settings(const SettingsTarget& target, const std::string& hive_path) {
    with_store(hive_path, [&target](Hive& hive) { write_all_values(hive, target); });
}

}  // namespace vardelo
