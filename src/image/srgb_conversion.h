#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "image/bitmap.h"

namespace vardelo {

// The colour model of the pixel values that a profile is to describe.
enum class InkModel { Rgb, Cmyk };

// Turns pixel values described by an embedded ICC profile into sRGB: relative
// colorimetric with black-point compensation, which keeps the white of the
// source white and its darkest black black on a screen. One object serves one
// image on one thread; little CMS transforms keep a cache that is not safe to
// share.
class SrgbConversion {
public:
    // Nothing when the profile is empty, cannot be read, or is not a profile
    // of the given model: the pixels are then taken as sRGB, as without one.
    static std::optional<SrgbConversion> from_profile(std::span<const std::uint8_t> profile, InkModel model);

    SrgbConversion(SrgbConversion&&) noexcept;
    SrgbConversion& operator=(SrgbConversion&&) noexcept;
    ~SrgbConversion();

    // An Rgb24 image for an Rgb profile, a Cmyk32 image for a Cmyk one; the
    // result is always Rgb24. A palette image converts through its palette.
    Bitmap to_srgb(const Bitmap& image) const;

private:
    struct Transform;
    explicit SrgbConversion(std::unique_ptr<Transform> transform, InkModel model);

    std::unique_ptr<Transform> transform_;
    InkModel model_;
};

}  // namespace vardelo
