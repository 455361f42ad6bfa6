#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/bitmap.h"

namespace vardelo::testing {

// A 24-bit image whose pixel (x, y) is colour(x, y).
Bitmap make_rgb_image(int width, int height, const std::function<Rgb(int x, int y)>& colour);

// A plain bottom-up 24-bit BI_RGB bitmap file of the image.
std::vector<std::uint8_t> bmp_file_bytes(const Bitmap& image);

// Writes the image as a JPEG (our encoder) or a BMP file.
void write_jpeg(const std::string& path, const Bitmap& image, int quality = 90);
void write_bmp(const std::string& path, const Bitmap& image);

}  // namespace vardelo::testing
