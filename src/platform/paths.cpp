/*
 * Splits and joins slash-separated paths by plain byte search, without touching the file system.
 * last_component and parent_folder both first strip trailing separators, keeping a lone "/", then
 * cut at the last slash that remains.
 */
#include "platform/paths.h"

#include <algorithm>

namespace vardelo {

namespace {

// Trimming stops at one character, so "/" and "///" both come back as "/" rather than as the empty
// string.
std::string without_trailing_separators(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return trimmed;
}

}  // namespace

std::string join_path(const std::string& base, const std::string& name) {
    if (!base.empty() && base.back() == '/') return base + name;
    return base + "/" + name;
}

std::string last_component(const std::string& path) {
    const std::string trimmed = without_trailing_separators(path);
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos) return trimmed;
    if (trimmed.size() == 1) return trimmed;  // the root itself
    return trimmed.substr(slash + 1);
}

std::string parent_folder(const std::string& path) {
    const std::string trimmed = without_trailing_separators(path);
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos) return "";
    // A slash only at position 0 means the parent is the root: "/b.jpg" gives "/", and "/b/" trims
    // to "/b" and gives "/" too.
    if (slash == 0) return "/";
    return trimmed.substr(0, slash);
}

std::string extension_of(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string stem_of(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ascii_upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    return text;
}

}  // namespace vardelo
