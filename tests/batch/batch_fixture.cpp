/*
 * Batch test helpers: writes gradient JPEG and BMP source files into the test's sources folder and
 * lists the status of each row the plain host holds.
 */
#include "batch_fixture.h"

#include <sys/stat.h>

namespace vardelo::testing {

// The result of mkdir is ignored, so a folder that already exists is simply kept.
void BatchTest::create_folder_at(const std::string& path) {
    ::mkdir(path.c_str(), 0777);
}

namespace {

Bitmap gradient(int width, int height) {
    return make_rgb_image(width, height, [&](int x, int y) {
        // Red runs along x and green along y. For example, a width of 3 gives red 0, 127 and 255.
        // The max with 1 avoids dividing by zero for a width or height of 1.
        return Rgb{static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1)),
                   static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1)), 128};
    });
}

}  // namespace

std::string BatchTest::make_jpeg(const std::string& name, int width, int height, int quality) {
    const std::string path = sources.file(name);
    write_jpeg(path, gradient(width, height), quality);
    return path;
}

std::string BatchTest::make_bmp(const std::string& name, int width, int height) {
    const std::string path = sources.file(name);
    write_bmp(path, gradient(width, height));
    return path;
}

std::vector<std::string> BatchTest::statuses() const {
    std::vector<std::string> all;
    for (const FileRow& r : host.rows) all.push_back(r.cell(Cell::Status));
    return all;
}

}  // namespace vardelo::testing
