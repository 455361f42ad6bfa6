/*
 * Builds an lcms2 transform from an embedded ICC profile to sRGB and applies it to bitmaps.
 * from_profile returns nullopt on any failure: an empty profile, a context or profile that cannot
 * be made, a colour space that does not match the ink model, or a transform that cannot be built.
 * The transform and the context it allocates from are owned together, and the profiles are closed
 * once the transform exists. to_srgb converts palette entries for indexed images and whole rows
 * for every other format.
 */
#include "image/srgb_conversion.h"

#include <lcms2.h>

#include <utility>

#include "image/image_errors.h"

namespace vardelo {

namespace {

// The handles are held as unique_ptr<void>, so each deleter casts back to the lcms2 handle type.
struct ContextDeleter {
    void operator()(void* context) const { cmsDeleteContext(static_cast<cmsContext>(context)); }
};
struct ProfileDeleter {
    void operator()(void* profile) const { cmsCloseProfile(static_cast<cmsHPROFILE>(profile)); }
};
struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform)); }
};
using UniqueContext = std::unique_ptr<void, ContextDeleter>;
using UniqueProfile = std::unique_ptr<void, ProfileDeleter>;
using UniqueTransform = std::unique_ptr<void, TransformDeleter>;

// A context of our own keeps the library's error reports away from the
// process-wide handler, which writes nothing but is shared by every thread.
void ignore_library_error(cmsContext, cmsUInt32Number, const char*) {}

cmsColorSpaceSignature expected_space(InkModel model) {
    return model == InkModel::Rgb ? cmsSigRgbData : cmsSigCmykData;
}

}  // namespace

struct SrgbConversion::Transform {
    // Declared first, destroyed last: the transform allocates from it.
    UniqueContext context;
    UniqueTransform transform;
};

SrgbConversion::SrgbConversion(std::unique_ptr<Transform> transform, InkModel model)
    : transform_(std::move(transform)), model_(model) {}
// Defaulted here, where Transform is a complete type, because unique_ptr's deleter needs the full
// type.
SrgbConversion::SrgbConversion(SrgbConversion&&) noexcept = default;
SrgbConversion& SrgbConversion::operator=(SrgbConversion&&) noexcept = default;
SrgbConversion::~SrgbConversion() = default;

std::optional<SrgbConversion> SrgbConversion::from_profile(std::span<const std::uint8_t> profile, InkModel model) {
    if (profile.empty()) return std::nullopt;
    auto built = std::make_unique<Transform>();
    built->context.reset(cmsCreateContext(nullptr, nullptr));
    if (!built->context) return std::nullopt;
    const auto context = static_cast<cmsContext>(built->context.get());
    cmsSetLogErrorHandlerTHR(context, ignore_library_error);

    const UniqueProfile source(
        cmsOpenProfileFromMemTHR(context, profile.data(), static_cast<cmsUInt32Number>(profile.size())));
    // A profile whose colour space differs from the ink model, such as a CMYK profile with RGB
    // pixels, gives no conversion.
    if (!source || cmsGetColorSpace(static_cast<cmsHPROFILE>(source.get())) != expected_space(model)) {
        return std::nullopt;
    }
    const UniqueProfile srgb(cmsCreate_sRGBProfileTHR(context));
    if (!srgb) return std::nullopt;
    // Eight bits a channel: three bytes a pixel for RGB input, four for CMYK; the output is always
    // three-byte RGB.
    const cmsUInt32Number input_format = model == InkModel::Rgb ? TYPE_RGB_8 : TYPE_CMYK_8;
    built->transform.reset(cmsCreateTransformTHR(context, source.get(), input_format, srgb.get(), TYPE_RGB_8,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION));
    if (!built->transform) return std::nullopt;
    return SrgbConversion(std::move(built), model);
}

Bitmap SrgbConversion::to_srgb(const Bitmap& image) const {
    const auto transform = static_cast<cmsHTRANSFORM>(transform_->transform.get());
    const bool cmyk_image = image.format == Bitmap::Format::Cmyk32;
    // Only CMYK pixels may go with a CMYK profile; Indexed8 and Rgb24 pass this check with an RGB
    // profile.
    if (cmyk_image != (model_ == InkModel::Cmyk)) {
        throw MalformedImage("the image's pixels do not match the model of its colour profile");
    }
    // For palette images only the palette entries are converted, one colour per call; the indices
    // stay as they are.
    if (image.format == Bitmap::Format::Indexed8) {
        Bitmap converted = image;
        for (Rgb& colour : converted.palette) {
            const std::uint8_t in[3] = {colour.r, colour.g, colour.b};
            std::uint8_t out[3] = {};
            cmsDoTransform(transform, in, out, 1);
            colour = {out[0], out[1], out[2]};
        }
        return converted;
    }
    // Every image that is not indexed, CMYK included, comes out as Rgb24.
    Bitmap converted = Bitmap::blank(image.width, image.height, Bitmap::Format::Rgb24);
    for (int y = 0; y < image.height; ++y) {
        // Converts one row per call, width pixels, so row padding never goes through the
        // transform.
        cmsDoTransform(transform, image.row(y).data(), converted.row(y).data(),
                       static_cast<cmsUInt32Number>(image.width));
    }
    return converted;
}

}  // namespace vardelo
