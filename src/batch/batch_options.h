#pragma once

#include <array>
#include <string>

namespace vardelo {

// Which size option is selected. None happens when restored settings left all
// of them cleared.
enum class SizeOption { None, Small, Medium, Large, VeryLarge, Custom, Original };

// The option controls that the batch reads, as they stand at the moment of use.
struct BatchOptions {
    SizeOption size = SizeOption::Medium;
    std::string custom_size_text = "320";
    // The checked states of the three quality options: lowest (50), medium (70)
    // and best (90). Settings can leave all or several of them checked.
    std::array<bool, 3> quality_checked{false, true, false};
    // The "beside the dropped items" option; when it is not selected the output
    // folder goes on the Desktop.
    bool place_beside_source = false;
    bool open_folder_after = true;
};

}  // namespace vardelo
