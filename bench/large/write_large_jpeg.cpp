// Writes a large JPEG with libjpeg, row by row, so that bench/large-photos.sh
// can check that photographs of the largest size the budgets are made for
// still convert, and measure what they cost.
//   write-large-jpeg PATH WIDTH HEIGHT [progressive] [444]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "image/jpeg_compressor.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: write-large-jpeg PATH WIDTH HEIGHT [progressive] [444]\n");
        return 2;
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    bool progressive = false;
    bool full_chroma = false;
    for (int i = 4; i < argc; ++i) {
        progressive = progressive || std::string(argv[i]) == "progressive";
        full_chroma = full_chroma || std::string(argv[i]) == "444";
    }
    vardelo::JpegCompressor compressor;
    jpeg_compress_struct& info = compressor.info();
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    compressor.set_defaults();
    compressor.set_quality(90, true);
    if (progressive) compressor.simple_progression();
    if (full_chroma) {
        for (int c = 0; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    }
    compressor.start(true);
    // A photograph-like mix of smooth gradients and fine texture, so that the
    // entropy data has the size of a real picture's.
    std::vector<JSAMPLE> row(3 * static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned noise = (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 28;
            row[3 * x] = static_cast<JSAMPLE>((x * 255 / width + noise) & 0xFF);
            row[3 * x + 1] = static_cast<JSAMPLE>((y * 255 / height + noise) & 0xFF);
            row[3 * x + 2] = static_cast<JSAMPLE>(((x + y) / 64 % 2 ? 200 : 60) + noise);
        }
        compressor.write_scanline(row.data());
    }
    compressor.finish();
    const std::vector<std::uint8_t> bytes = compressor.destination().take();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("%s\t%d x %d\t%zu bytes\n", argv[1], width, height, bytes.size());
    return out ? 0 : 1;
}
