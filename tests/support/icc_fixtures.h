#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vardelo::testing {

using IccBytes = std::vector<std::uint8_t>;

// Profiles made with little CMS, for fixtures that carry them.
IccBytes srgb_profile();
IccBytes display_p3_profile();   // P3 primaries, D65 white, the sRGB tone curve
IccBytes adobe_rgb_profile();    // Adobe RGB (1998) primaries, gamma 563/256
IccBytes cmyk_profile();         // an input-class CMYK profile with a CLUT of a simple ink model
IccBytes gray_profile();         // gamma 2.2 gray

// little CMS's own sRGB rendering of one colour described by a profile,
// relative colorimetric with black-point compensation. Three values for an
// RGB profile, four inks (0 = no ink) for a CMYK one.
std::array<std::uint8_t, 3> lcms_srgb_of(const IccBytes& profile, const std::vector<std::uint8_t>& colour);

// The profile cut into `count` APP2 bodies of the JPEG convention, in order.
std::vector<std::vector<std::uint8_t>> icc_app2_bodies(const IccBytes& profile, int count);

}  // namespace vardelo::testing
