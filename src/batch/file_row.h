#pragma once

#include <array>
#include <string>

namespace vardelo {

// The eight text cells of a file row, in column order (columns 1 to 8).
enum class Cell {
    Width = 0,
    Height,
    TargetWidth,
    TargetHeight,
    Status,
    Path,
    OriginalSize,
    ResultSize,
};
inline constexpr int kCellCount = 8;

// One row of the file list: the batch's only record of an entry.
struct FileRow {
    std::string caption;  // the file or folder name without its folder
    std::array<std::string, kCellCount> cells;

    const std::string& cell(Cell which) const { return cells[static_cast<int>(which)]; }
    std::string& cell(Cell which) { return cells[static_cast<int>(which)]; }
    friend bool operator==(const FileRow&, const FileRow&) = default;
};

}  // namespace vardelo
