#pragma once

#include <cstdint>
#include <string>

namespace vardelo {

// The option controls whose states the settings store keeps.
enum class OptionControl {
    ResSize1,    // Small (640)
    ResSize2,    // Medium (800)
    ResSize3,    // Large (1024)
    ResSize4,    // Very large (1600)
    ResSizeO,    // Original
    ResSizeU,    // Custom
    Compres1,    // quality 50
    Compres2,    // quality 70
    Compres3,    // quality 90
    DirCurrent,  // output folder beside the dropped items
    DirPulpit,   // output folder on the Desktop
    OpenDir,     // open the output folder after a batch (a check box)
};

// What the settings store reads and writes on the main window.
class SettingsTarget {
public:
    virtual ~SettingsTarget() = default;

    virtual bool is_checked(OptionControl control) const = 0;
    // Checking a radio button clears every other radio button of its group
    // box; clearing one changes no other.
    virtual void set_checked(OptionControl control, bool checked) = 0;

    virtual std::string custom_size_text() const = 0;
    virtual void set_custom_size_text(const std::string& text) = 0;

    virtual std::int32_t window_left() const = 0;
    virtual std::int32_t window_top() const = 0;
    virtual void set_window_left(std::int32_t left) = 0;
    virtual void set_window_top(std::int32_t top) = 0;
    virtual bool window_maximised() const = 0;

    virtual std::int32_t language_flag() const = 0;
    virtual void set_language_flag(std::int32_t flag) = 0;
};

}  // namespace vardelo
