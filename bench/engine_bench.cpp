// Micro-benchmarks of the engine's hot paths: the area reduction on its own
// and the header-only probe, whose cost must not grow with the file's size.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "image/area_reducer.h"
#include "image/jpeg_codec.h"

namespace {

// Times the reducer alone on a 4:3 image made of one random row repeated for every line; the fixed
// seed keeps that input the same from run to run.
void reduce_rows(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = width * 3 / 4;
    const int target_width = static_cast<int>(state.range(1));
    const int target_height = target_width * 3 / 4;
    std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(width));
    std::mt19937 random(3);
    for (auto& byte : row) byte = static_cast<std::uint8_t>(random());
    for (auto _ : state) {
        // A new reducer each iteration, since each one takes one whole image before giving its
        // result.
        vardelo::AreaReducer reducer(width, height, target_width, target_height);
        for (int y = 0; y < height; ++y) reducer.add_row(row.data());
        benchmark::DoNotOptimize(reducer.take_result());
    }
    // Items are source pixels, so the reported rate reads as pixels per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(width) * height);
}
BENCHMARK(reduce_rows)->Args({4000, 1024})->Args({4000, 640})->Args({6000, 1600})->Args({4000, 4000})
    ->Unit(benchmark::kMillisecond);

// Probes one photo by index; the folder is not sorted here, so which photo an index picks follows
// the directory's own order.
void probe_photos(benchmark::State& state) {
    const std::string folder = std::string(VARDELO_TESTDATA_DIR) + "/photos";
    if (!std::filesystem::is_directory(folder)) {
        state.SkipWithError("../shared/testdata/photos is not there");
        return;
    }
    std::vector<std::string> photos;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) photos.push_back(entry.path().string());
    const std::string& photo = photos.at(static_cast<std::size_t>(state.range(0)) % photos.size());
    // The size in the label shows whether the probe's time follows the file's size.
    state.SetLabel(std::filesystem::path(photo).filename().string() + ", " +
                   std::to_string(std::filesystem::file_size(photo) / 1024) + " KiB");
    for (auto _ : state) benchmark::DoNotOptimize(vardelo::probe_jpeg(photo));
}
BENCHMARK(probe_photos)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
