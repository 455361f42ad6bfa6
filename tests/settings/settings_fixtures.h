/*
 * Test helpers for the settings store. MemorySettingsTarget keeps the main window's option checks,
 * custom size text, position, maximised state and language flag as plain fields behind the
 * SettingsTarget interface. TemporaryHome points HOME and XDG_CONFIG_HOME at a throwaway folder
 * while it lives, and gives the folder and file paths the store is expected to use. The free
 * functions write and read files byte for byte and build hive text.
 */
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/settings_target.h"

namespace vardelo::settings_testing {

// The main window as the settings store sees it, in plain data. It starts in
// the window's design state after FormCreate placed it at 10, 50.
class MemorySettingsTarget : public SettingsTarget {
public:
    // Starts with one control checked in each group plus OpenDir, which matches the defaults the
    // store applies on a first start.
    MemorySettingsTarget() {
        for (OptionControl control : {OptionControl::ResSize2, OptionControl::Compres2,
                                      OptionControl::DirPulpit, OptionControl::OpenDir}) {
            checked_[index(control)] = true;
        }
    }

    bool is_checked(OptionControl control) const override { return checked_[index(control)]; }
    // Checking a control first unchecks the rest of its group, as radio buttons do. Unchecking
    // touches only that control, so a group can end up with nothing checked. OpenDir has no group,
    // so it toggles alone.
    void set_checked(OptionControl control, bool checked) override {
        if (checked) {
            for (OptionControl sibling : group_of(control)) checked_[index(sibling)] = false;
        }
        checked_[index(control)] = checked;
    }

    std::string custom_size_text() const override { return custom_size_text_; }
    void set_custom_size_text(const std::string& text) override { custom_size_text_ = text; }

    std::int32_t window_left() const override { return left_; }
    std::int32_t window_top() const override { return top_; }
    void set_window_left(std::int32_t left) override { left_ = left; }
    void set_window_top(std::int32_t top) override { top_ = top; }
    bool window_maximised() const override { return maximised_; }
    void set_maximised(bool maximised) { maximised_ = maximised; }

    std::int32_t language_flag() const override { return language_; }
    void set_language_flag(std::int32_t flag) override { language_ = flag; }

private:
    // The enumerator's value is used as the slot in checked_, so the twelve controls map to slots
    // 0 to 11.
    static std::size_t index(OptionControl control) { return static_cast<std::size_t>(control); }

    // Lists the members of a control's radio group, including the control itself. The return after
    // the switch covers values outside the named enumerators.
    static std::vector<OptionControl> group_of(OptionControl control) {
        using enum OptionControl;
        switch (control) {
            case ResSize1:
            case ResSize2:
            case ResSize3:
            case ResSize4:
            case ResSizeO:
            case ResSizeU:
                return {ResSize1, ResSize2, ResSize3, ResSize4, ResSizeO, ResSizeU};
            case Compres1:
            case Compres2:
            case Compres3:
                return {Compres1, Compres2, Compres3};
            case DirCurrent:
            case DirPulpit:
                return {DirCurrent, DirPulpit};
            case OpenDir:
                return {};
        }
        return {};
    }

    // One checked state per OptionControl, all unchecked until the constructor sets the defaults.
    std::array<bool, 12> checked_{};
    std::string custom_size_text_ = "400";
    std::int32_t left_ = 10;
    std::int32_t top_ = 50;
    bool maximised_ = false;
    std::int32_t language_ = 0;
};

// The names are in the order of the enum, so the name of control i sits at index i.
inline const char* control_name(OptionControl control) {
    constexpr std::array<const char*, 12> kNames = {"ResSize1", "ResSize2",   "ResSize3",  "ResSize4",
                                                    "ResSizeO", "ResSizeU",   "Compres1",  "Compres2",
                                                    "Compres3", "DirCurrent", "DirPulpit", "OpenDir"};
    return kNames[static_cast<std::size_t>(control)];
}

// HOME and XDG_CONFIG_HOME point into a fresh temporary folder for as long as
// this lives, so no test touches the real user's settings.
class TemporaryHome {
public:
    // mkdtemp replaces the XXXXXX in place and creates the folder. The old values of both
    // variables are saved before they are overwritten, so the destructor can put them back.
    TemporaryHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vardelo-settings-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        home_ = pattern;
        save("HOME", saved_home_, had_home_);
        save("XDG_CONFIG_HOME", saved_config_, had_config_);
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config().c_str(), 1);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;
    // Restores the environment first, then makes every folder writable again so that remove_all
    // can delete read-only ones.
    ~TemporaryHome() {
        restore("HOME", saved_home_, had_home_);
        restore("XDG_CONFIG_HOME", saved_config_, had_config_);
        // Folders that a test made read-only must be writable again to be removed.
        std::error_code ignored;
        const auto writable = [&ignored](const std::filesystem::path& folder) {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        };
        writable(home_);
        // Errors go into ignored rather than being thrown, since a destructor must not throw.
        // Symlinked folders are skipped so that their targets keep their modes.
        for (auto it = std::filesystem::recursive_directory_iterator(home_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) writable(it->path());
        }
        std::filesystem::remove_all(home_, ignored);
    }

    // The store is expected to keep its file in a folder under XDG_CONFIG_HOME, which is
    // home/.config here.
    const std::string& home() const { return home_; }
    std::string config() const { return home_ + "/.config"; }
    std::string settings_folder() const { return config() + "/Tolvenk"; }
    std::string hive_file() const { return settings_folder() + "/Vardelo.reg"; }

private:
    // Records whether the variable was set at all, so a variable that was unset is unset again
    // instead of being set to an empty string.
    static void save(const char* name, std::string& value, bool& present) {
        const char* current = std::getenv(name);
        present = current != nullptr;
        value = present ? current : "";
    }
    static void restore(const char* name, const std::string& value, bool present) {
        if (present) {
            ::setenv(name, value.c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    std::string home_;
    std::string saved_home_, saved_config_;
    bool had_home_ = false, had_config_ = false;
};

// Creates missing parent folders first. Binary mode keeps line breaks exactly as given, and a
// failed write throws.
inline void write_text_file(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Reads the whole file in binary; a file that cannot be opened gives an empty string.
inline std::string read_text_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A hive file of the store's key with the given lines under each section.
inline std::string hive_text(const std::vector<std::pair<std::string, std::vector<std::string>>>& sections) {
    // Every hive built here starts with the header and the store's own key with no values, then
    // holds one key per section.
    std::string text =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo]\n\n";
    for (const auto& [section, lines] : sections) {
        text += "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\" + section + "]\n";
        for (const std::string& line : lines) text += line + "\n";
        text += "\n";
    }
    return text;
}

}  // namespace vardelo::settings_testing
