/*
 * Finds the Desktop folder by reading the XDG user-dirs file, and falls back to a Desktop folder
 * under HOME.
 */
#include "platform/desktop_folder.h"

#include <cstdlib>
#include <fstream>

namespace vardelo {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string config_home(const std::string& home) {
    const std::string configured = environment("XDG_CONFIG_HOME");
    if (!configured.empty()) return configured;
    // With neither XDG_CONFIG_HOME nor HOME set, the empty result makes desktop_folder skip the
    // file.
    return home.empty() ? std::string() : home + "/.config";
}

// A line of user-dirs.dirs reads XDG_DESKTOP_DIR="$HOME/Desktop"; the value is
// a quoted path that is either absolute or starts with $HOME.
std::string recorded_desktop(const std::string& dirs_file, const std::string& home) {
    std::ifstream in(dirs_file);
    const std::string key = "XDG_DESKTOP_DIR=\"";
    std::string line;
    std::string found;
    while (std::getline(in, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        const auto open = start + key.size();
        // The value ends at the line's last quote, so a quote inside the path stays part of it.
        const auto close = line.rfind('"');
        if (close == std::string::npos || close < open) continue;
        std::string value = line.substr(open, close - open);
        // With HOME=/home/u, "$HOME/Pulpit" becomes "/home/u/Pulpit"; only the five characters of
        // $HOME are replaced.
        if (value.rfind("$HOME", 0) == 0) {
            value = home + value.substr(5);
        } else if (value.empty() || value.front() != '/') {
            continue;
        }
        found = value;  // the last assignment wins, as in the shell
    }
    return found;
}

}  // namespace

std::string desktop_folder() {
    const std::string home = environment("HOME");
    const std::string config = config_home(home);
    if (!config.empty()) {
        std::string recorded = recorded_desktop(config + "/user-dirs.dirs", home);
        if (!recorded.empty()) return recorded;
    }
    return home.empty() ? std::string() : home + "/Desktop";
}

}  // namespace vardelo
