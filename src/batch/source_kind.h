#pragma once

#include <string>

namespace vardelo {

// What a file is taken for by the extension of its name, in any letter case:
// ".JPG" and ".JPEG" are JPEG, ".BMP" a Windows bitmap, anything else neither.
enum class SourceKind { Jpeg, Bmp, Other };

SourceKind source_kind(const std::string& path);

}  // namespace vardelo
