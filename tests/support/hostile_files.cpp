/*
 * Builds test inputs in memory: small files whose headers claim very large images, and a settings
 * text holding one very long value. forged_jpeg joins marker segments in the order the JPEG format
 * needs. These are a quantisation table, a frame header, two one-symbol Huffman tables, a scan
 * header, zero entropy bytes and, for progressive files, extra scans with no data. forged_rle8_bmp
 * writes an 8-bit RLE bitmap header and grey palette, then an end-of-bitmap code.
 * issue_hostile_files names and collects these outputs.
 */
#include "support/hostile_files.h"

namespace vardelo::testing {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Big-endian, as JPEG segment fields require.
void put_be16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// Writes the low `bytes` bytes, lowest first: 0x0B13 with 4 bytes gives 13 0B 00 00.
void put_le(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The length field counts its own two bytes but not FF and the code, so a 65-byte body is stored
// as 67.
void put_marker(Bytes& out, std::uint8_t code, const Bytes& body) {
    out.push_back(0xFF);
    out.push_back(code);
    put_be16(out, static_cast<unsigned>(body.size() + 2));
    out.insert(out.end(), body.begin(), body.end());
}

// One table (class 0 DC or 1 AC, slot 0) holding only symbol 0 with a code of
// one bit.
Bytes one_symbol_table(std::uint8_t table_class) {
    // The class goes in the high nibble and slot 0 in the low. Sixteen per-length counts follow,
    // one code of length 1 and fifteen zeros, then the lone symbol 0.
    Bytes body{static_cast<std::uint8_t>(table_class << 4)};
    body.push_back(1);
    body.insert(body.end(), 15, 0);
    body.push_back(0);
    return body;
}

// The fields are precision 8, then height before width. Components are numbered from 1 and use
// quantisation table 0. The first of several components gets sampling 0x22 (2x2); every other one
// gets 0x11.
Bytes frame_header(const ForgedJpeg& recipe) {
    Bytes body{8};
    put_be16(body, static_cast<unsigned>(recipe.height));
    put_be16(body, static_cast<unsigned>(recipe.width));
    body.push_back(static_cast<std::uint8_t>(recipe.components));
    for (int c = 1; c <= recipe.components; ++c) {
        body.push_back(static_cast<std::uint8_t>(c));
        body.push_back(c == 1 && recipe.components > 1 ? 0x22 : 0x11);
        body.push_back(0);
    }
    return body;
}

// Every listed component uses slot 0 for both tables. The spectral range is 0..63 for baseline,
// 0..0 for the first progressive scan and 1..63 for the extra ones. The last byte is successive
// approximation 0.
Bytes scan_header(int first_component, int count, int spectral_start, int spectral_end) {
    Bytes body{static_cast<std::uint8_t>(count)};
    for (int c = first_component; c < first_component + count; ++c) {
        body.push_back(static_cast<std::uint8_t>(c));
        body.push_back(0x00);
    }
    body.push_back(static_cast<std::uint8_t>(spectral_start));
    body.push_back(static_cast<std::uint8_t>(spectral_end));
    body.push_back(0);
    return body;
}

}  // namespace

Bytes forged_jpeg(const ForgedJpeg& recipe) {
    Bytes out{0xFF, 0xD8};
    // Precision and slot byte 0, then 64 entries of 1.
    Bytes quantisation{0};
    quantisation.insert(quantisation.end(), 64, 1);
    put_marker(out, 0xDB, quantisation);
    put_marker(out, recipe.progressive ? 0xC2 : 0xC0, frame_header(recipe));
    put_marker(out, 0xC4, one_symbol_table(0));
    put_marker(out, 0xC4, one_symbol_table(1));
    put_marker(out, 0xDA, scan_header(1, recipe.components, 0, recipe.progressive ? 0 : 63));
    // Every zero bit matches the tables' single one-bit code.
    out.insert(out.end(), recipe.entropy_bytes, 0);
    if (recipe.progressive) {
        // The extra scans follow one another with no entropy bytes between them.
        for (int i = 0; i < recipe.empty_scans; ++i) put_marker(out, 0xDA, scan_header(1, 1, 1, 63));
    }
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

Bytes forged_rle8_bmp(int width, int height, std::size_t file_bytes) {
    // A 14-byte file header, a 40-byte info header and 256 four-byte palette entries make 1078.
    constexpr std::uint32_t kPixelOffset = 14 + 40 + 256 * 4;
    Bytes out{'B', 'M'};
    put_le(out, static_cast<std::uint32_t>(file_bytes), 4);
    put_le(out, 0, 4);
    put_le(out, kPixelOffset, 4);
    put_le(out, 40, 4);
    put_le(out, static_cast<std::uint32_t>(width), 4);
    put_le(out, static_cast<std::uint32_t>(height), 4);
    put_le(out, 1, 2);
    put_le(out, 8, 2);
    put_le(out, 1, 4);  // BI_RLE8
    put_le(out, static_cast<std::uint32_t>(file_bytes - kPixelOffset), 4);
    put_le(out, 2835, 4);
    put_le(out, 2835, 4);
    put_le(out, 256, 4);
    put_le(out, 0, 4);
    // i times 0x010101 sets blue, green and red to i, giving a grey ramp.
    for (int i = 0; i < 256; ++i) put_le(out, static_cast<std::uint32_t>(i * 0x010101), 4);
    out.push_back(0);
    out.push_back(1);  // end of bitmap
    // Zeros after the end code pad the file to the size the header claims.
    out.resize(file_bytes, 0);
    return out;
}

std::string expanding_hive_text(std::size_t text_bytes) {
    std::string text =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Tolvenk\\Vardelo\\Filler]\n"
        "\"Blob\"=hex:";
    // Lines of 30000 one-digit bytes, continued with a backslash: two
    // characters a byte, where the writer spends three and wraps its lines.
    std::string line;
    for (int i = 0; i < 30000; ++i) line += "0,";
    line += "\\\n";
    while (text.size() + line.size() + 2 < text_bytes) text += line;
    return text + "0\n";
}

std::vector<HostileFile> issue_hostile_files() {
    std::vector<HostileFile> files;
    files.push_back({"gray-32768-baseline.jpg", forged_jpeg({32768, 32768, 1, false, 4000, 0})});
    files.push_back({"colour-32768-progressive.jpg", forged_jpeg({32768, 32768, 3, true, 5500, 0})});
    files.push_back({"gray-14336-999-scans.jpg", forged_jpeg({14336, 14336, 1, true, 4000, 999})});
    // A stream of exactly 1 MiB after the headers and palette, which 1024
    // pixels a byte let claim the whole gigapixel.
    files.push_back({"rle8-32768-ends-at-once.bmp", forged_rle8_bmp(32768, 32768, (std::size_t{1} << 20) + 1078)});
    const std::string hive = expanding_hive_text(1040143);
    files.push_back({"Vardelo.reg", Bytes(hive.begin(), hive.end())});
    return files;
}

}  // namespace vardelo::testing
