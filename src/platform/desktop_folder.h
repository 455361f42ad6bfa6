#pragma once

#include <string>

namespace vardelo {

// The user's Desktop folder: XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs
// (default ~/.config) with $HOME expanded, or $HOME/Desktop when it is not
// recorded. "" when not even HOME is known.
std::string desktop_folder();

}  // namespace vardelo
