// What turning a photo upright and converting its colours through an embedded
// profile add to a conversion: each shared photo is converted with the whole
// pipeline and with the stored pixels only (no profile read, no turning), once
// as it is and once carrying a Display P3 profile. Compare the pairs' times.

#include <benchmark/benchmark.h>

#include <lcms2.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/source_decoding.h"
#include "image/area_reducer.h"
#include "image/jpeg_codec.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Returns every entry of the shared photos folder, sorted so that a given benchmark index names
// the same photo on every run; a missing folder gives an empty list, which run reports as a skip.
std::vector<std::string> shared_photos() {
    std::vector<std::string> photos;
    const fs::path folder = fs::path(VARDELO_TESTDATA_DIR) / "photos";
    if (!fs::is_directory(folder)) return photos;
    for (const auto& entry : fs::directory_iterator(folder)) photos.push_back(entry.path().string());
    std::sort(photos.begin(), photos.end());
    return photos;
}

// Builds an RGB profile in memory from a D65 white point, the three primaries below and one
// parametric tone curve shared by all channels, and returns its serialised bytes.
Bytes display_p3_profile() {
    cmsCIExyY d65{};
    cmsWhitePointFromTemp(&d65, 6504);
    const cmsCIExyYTRIPLE p3{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    const cmsFloat64Number srgb_curve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgb_curve);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &p3, curves);
    cmsUInt32Number size = 0;
    // The first call, with no buffer, only reports the size; the second writes into a buffer of
    // that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    // The one curve served all three channels, so it is freed once, after the profile is closed.
    cmsFreeToneCurve(curve);
    return bytes;
}

// A copy of the photo with the profile in one APP2 segment right after SOI.
std::string tagged_copy(const std::string& photo) {
    std::ifstream in(photo, std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Bytes profile = display_p3_profile();
    // Marker FF E2, then two length bytes that are filled in below once the segment's size is
    // known.
    Bytes segment = {0xFF, 0xE2, 0, 0};
    const char signature[] = "ICC_PROFILE";
    // sizeof counts the terminating NUL, so the signature takes 12 bytes.
    segment.insert(segment.end(), signature, signature + sizeof signature);
    // Chunk 1 of 1: the whole profile travels in this single segment.
    segment.push_back(1);
    segment.push_back(1);
    segment.insert(segment.end(), profile.begin(), profile.end());
    // The length counts its own two bytes but not the marker: a 500-byte profile makes a 4 + 12 +
    // 2 + 500 = 518-byte segment with length 516, written big-endian, so the profile must keep it
    // within 16 bits.
    const std::size_t length = segment.size() - 2;
    segment[2] = static_cast<std::uint8_t>(length >> 8);
    segment[3] = static_cast<std::uint8_t>(length);
    file.insert(file.begin() + 2, segment.begin(), segment.end());
    // The copy is named after the photo, so each index gets its own file in the temporary folder.
    const std::string path = (fs::temp_directory_path() / ("vardelo-bench-p3-" + fs::path(photo).filename().string())).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    return path;
}

// The conversion's decode and reduction without either step.
class StoredOnlySink final : public vardelo::DecodedRowSink {
public:
    explicit StoredOnlySink(vardelo::TargetSize target) : target_(target) {}
    // Only 24-bit RGB frames are accepted, and the target is clamped to the frame so the reducer
    // never enlarges.
    void start(vardelo::DecodedFrame& frame) override {
        if (frame.format != vardelo::Bitmap::Format::Rgb24) throw std::runtime_error("not an RGB photo");
        reducer_ = std::make_unique<vardelo::AreaReducer>(frame.width, frame.height,
                                                          std::min(target_.width, frame.width),
                                                          std::min(target_.height, frame.height));
    }
    void row(const std::uint8_t* pixels) override { reducer_->add_row(pixels); }
    std::uint64_t bytes_held(const vardelo::DecodedFrame&) const override { return 0; }
    vardelo::Bitmap result() { return reducer_->take_result(); }

private:
    vardelo::TargetSize target_;
    std::unique_ptr<vardelo::AreaReducer> reducer_;
};

// Fits the longer side to 800 and scales the other by integer division: 4000 x 3000 gives 800 x
// 600, and 3024 x 4032 gives 600 x 800.
vardelo::TargetSize target_800(const vardelo::ImageSize& size) {
    if (size.width >= size.height) return {800, size.height * 800 / size.width};
    return {size.width * 800 / size.height, 800};
}

void run(benchmark::State& state, bool tagged, bool with_appearance) {
    const auto photos = shared_photos();
    if (photos.empty()) {
        state.SkipWithError("../shared/testdata/photos is not there");
        return;
    }
    // The index wraps around the photo count, so fewer than four photos still fill the four runs.
    const std::string original = photos.at(static_cast<std::size_t>(state.range(0)) % photos.size());
    // The copy and the header are made before the timed loop, so only the conversion itself is
    // measured.
    const std::string photo = tagged ? tagged_copy(original) : original;
    const vardelo::JpegHeader header = vardelo::read_jpeg_header(photo);
    state.SetLabel(fs::path(original).filename().string());
    for (auto _ : state) {
        if (with_appearance) {
            // The full pipeline aims at the upright size and the stored-only path at the stored
            // one, so both reduce to the same 800-pixel bound.
            benchmark::DoNotOptimize(vardelo::decode_reduced_jpeg(photo, target_800(header.upright()), false));
        } else {
            // A fresh sink each iteration, as its reducer is built for one image.
            StoredOnlySink sink(target_800(header.stored));
            vardelo::decode_jpeg(photo, {vardelo::JpegDecodeMode::Accurate, false}, sink);
            benchmark::DoNotOptimize(sink.result());
        }
    }
    if (tagged) fs::remove(photo);
}

void photo_stored_only(benchmark::State& state) { run(state, false, false); }
void photo_with_appearance(benchmark::State& state) { run(state, false, true); }
void p3_photo_stored_only(benchmark::State& state) { run(state, true, false); }
void p3_photo_with_appearance(benchmark::State& state) { run(state, true, true); }

// Indices 0 to 3 pick four photos; the two-second minimum gives slow decodes enough iterations.
BENCHMARK(photo_stored_only)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(photo_with_appearance)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(p3_photo_stored_only)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(p3_photo_with_appearance)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
