#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Files built on purpose to cost a decoder or the settings store as much as
// their format lets a few bytes ask for. Tests check that each is refused
// within its budget; the hostile-files tool writes them out for measuring.
namespace vardelo::testing {

// A JPEG whose Huffman tables give symbol 0 a one-bit code in both the DC and
// the AC table, so that zero bytes of entropy data decode as flat blocks at the
// fewest bits each (two per block sequential, one per block in a progressive
// DC scan). Data that runs out is filled by the library as if it were there.
struct ForgedJpeg {
    int width = 8;
    int height = 8;
    // 1 (grayscale) or 3 (YCbCr with 2 x 2 luma sampling, as cameras write it).
    int components = 1;
    bool progressive = false;
    // Zero bytes after the first scan header.
    std::size_t entropy_bytes = 16;
    // Progressive only: AC scans of the first component after the DC scan, each
    // a scan header with no data.
    int empty_scans = 0;
};
std::vector<std::uint8_t> forged_jpeg(const ForgedJpeg& recipe);

// An RLE8 bitmap of file_bytes bytes claiming width x height, whose stream
// starts with its end-of-bitmap code; the rest is zero padding.
std::vector<std::uint8_t> forged_rle8_bmp(int width, int height, std::size_t file_bytes);

// A settings file of about text_bytes bytes (at most kMaxExportBytes) that
// parses, holding one binary value written as one-digit bytes on long
// continued lines: written back in the registry editor's form, two hex digits
// a byte on wrapped lines, it takes about half as much again.
std::string expanding_hive_text(std::size_t text_bytes);

// The five files of the issue that made rows cost seconds and gigabytes, and
// the settings store unable to save: name and bytes.
struct HostileFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
std::vector<HostileFile> issue_hostile_files();

}  // namespace vardelo::testing
