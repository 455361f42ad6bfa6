#pragma once

#include <string>

namespace vardelo {

// Paths are byte strings joined with "/". A base that already ends in "/"
// (the root) gets no second separator, and an empty base gives "/" + name.
std::string join_path(const std::string& base, const std::string& name);

// The last component of a path, trailing separators ignored: "/a/b.jpg" gives
// "b.jpg", "/a/b/" gives "b".
std::string last_component(const std::string& path);

// The folder that holds the last component, without the separator before it;
// the root keeps its "/": "/a/b.jpg" gives "/a", "/b.jpg" gives "/", "b.jpg"
// gives "".
std::string parent_folder(const std::string& path);

// The extension of a name: from its last "." to the end, dot included; "" when
// the name has no dot.
std::string extension_of(const std::string& name);

// The name without its extension.
std::string stem_of(const std::string& name);

// ASCII upper case; other bytes (UTF-8 sequences included) are kept.
std::string ascii_upper(std::string text);

}  // namespace vardelo
