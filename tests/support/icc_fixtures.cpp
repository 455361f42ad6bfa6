/*
 * Builds ICC profiles with little CMS and returns them as serialised bytes, asks little CMS for
 * its own sRGB rendering of a colour to serve as a reference, and cuts a profile into JPEG APP2
 * bodies. Each builder makes an in-memory profile and hands it to saved, which serialises it and
 * closes the handle, so callers only hold bytes. lcms_srgb_of opens such bytes again, so a profile
 * made here can be checked against little CMS itself.
 */
#include "support/icc_fixtures.h"

#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vardelo::testing {

namespace {

// Takes ownership of profile. A null handle throws at once; otherwise the handle is closed whether
// or not the save works. The first save call, with a null buffer, only learns the size.
IccBytes saved(cmsHPROFILE profile) {
    if (profile == nullptr) throw std::runtime_error("little CMS made no profile");
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    IccBytes bytes(size);
    const bool ok = cmsSaveProfileToMem(profile, bytes.data(), &size) != 0;
    cmsCloseProfile(profile);
    if (!ok) throw std::runtime_error("little CMS could not save a profile");
    return bytes;
}

// Owns curve: one curve serves all three channels and is freed once, after saving, so each call
// needs a fresh curve. 6504 K is the temperature little CMS is asked for as the D65 white.
IccBytes rgb_profile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
    cmsCIExyY d65{};
    cmsWhitePointFromTemp(&d65, 6504);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    IccBytes bytes = saved(cmsCreateRGBProfile(&d65, &primaries, curves));
    cmsFreeToneCurve(curve);
    return bytes;
}

// Parametric type 4 with {g, a, b, c, d}: Y = (aX + b)^g for X >= d, else Y = cX. X = 1 gives
// (1.055 / 1.055)^2.4 = 1; X = 0.04 is below 0.04045 and gives 0.04 / 12.92, about 0.0031.
cmsToneCurve* srgb_curve() {
    const cmsFloat64Number parameters[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, parameters);
}

// Lab of a CMYK ink mix in a made-up but smooth press: every ink darkens,
// cyan pulls towards green-blue, magenta towards red, yellow towards yellow.
cmsInt32Number press_model(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    cmsCIELab lab;
    // The 16-bit inks were scaled to 0..1 above. No ink gives L = 96 and a = b = 0. Full cyan
    // alone gives L = 96 x 0.65 = 62.4, a = -40, b = -45. Full black multiplies L by 0.1 and
    // zeroes a and b.
    lab.L = std::clamp(96.0 * (1 - 0.35 * c - 0.45 * m - 0.08 * y) * (1 - 0.9 * k), 0.0, 100.0);
    lab.a = (-40.0 * c + 70.0 * m - 5.0 * y) * (1 - k);
    lab.b = (-45.0 * c - 10.0 * m + 85.0 * y) * (1 - k);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

}  // namespace

IccBytes srgb_profile() { return saved(cmsCreate_sRGBProfile()); }

IccBytes display_p3_profile() {
    const cmsCIExyYTRIPLE p3{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    return rgb_profile(p3, srgb_curve());
}

IccBytes adobe_rgb_profile() {
    const cmsCIExyYTRIPLE adobe{{0.640, 0.330, 1.0}, {0.210, 0.710, 1.0}, {0.150, 0.060, 1.0}};
    // 563/256 is 2.19921875.
    return rgb_profile(adobe, cmsBuildGamma(nullptr, 563.0 / 256.0));
}

IccBytes gray_profile() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    IccBytes bytes = saved(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    return bytes;
}

// Assembled tag by tag: a version 4.3 input profile from CMYK to Lab. Its AToB0 pipeline is
// identity curves, then a grid sampled from press_model, then identity curves again.
IccBytes cmyk_profile() {
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigInputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 4, 3);
    // Nine points on each of four axes gives 9^4 = 6561 grid nodes, each with three outputs.
    cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(grid, press_model, nullptr, 0);
    // The A-to-B layout of version 4 wants curves on both sides of the grid.
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(lut, cmsAT_END, grid);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, lut);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(lut);
    return saved(profile);
}

// Four values are read as 8-bit CMYK and anything else as 8-bit RGB, and one pixel is converted.
// Both profiles and the transform are released before a refused transform throws.
std::array<std::uint8_t, 3> lcms_srgb_of(const IccBytes& profile, const std::vector<std::uint8_t>& colour) {
    cmsHPROFILE source = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const bool cmyk = colour.size() == 4;
    cmsHTRANSFORM transform = cmsCreateTransform(source, cmyk ? TYPE_CMYK_8 : TYPE_RGB_8, srgb, TYPE_RGB_8,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION);
    std::array<std::uint8_t, 3> out{};
    if (transform != nullptr) cmsDoTransform(transform, colour.data(), out.data(), 1);
    if (transform != nullptr) cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(source);
    if (transform == nullptr) throw std::runtime_error("little CMS refused the fixture profile");
    return out;
}

std::vector<std::vector<std::uint8_t>> icc_app2_bodies(const IccBytes& profile, int count) {
    static constexpr char kSignature[] = "ICC_PROFILE";
    std::vector<std::vector<std::uint8_t>> bodies;
    // Each body takes ceil(size / count) bytes. For 1000 bytes in 3 bodies, share is 334 and the
    // slices are 0-334, 334-668 and 668-1000. Both ends are clamped, so bodies past the end carry
    // no profile bytes.
    const std::size_t share = (profile.size() + static_cast<std::size_t>(count) - 1) / static_cast<std::size_t>(count);
    for (int i = 0; i < count; ++i) {
        // sizeof counts the terminating NUL, so the signature takes 12 bytes. Then come the
        // 1-based sequence number and the body count.
        std::vector<std::uint8_t> body(kSignature, kSignature + sizeof kSignature);
        body.push_back(static_cast<std::uint8_t>(i + 1));
        body.push_back(static_cast<std::uint8_t>(count));
        const std::size_t from = std::min(profile.size(), static_cast<std::size_t>(i) * share);
        const std::size_t to = std::min(profile.size(), from + share);
        body.insert(body.end(), profile.begin() + static_cast<std::ptrdiff_t>(from),
                    profile.begin() + static_cast<std::ptrdiff_t>(to));
        bodies.push_back(std::move(body));
    }
    return bodies;
}

}  // namespace vardelo::testing
