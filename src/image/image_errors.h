#pragma once

#include <stdexcept>
#include <string>

#include "platform/file_errors.h"

namespace vardelo {

// The closed set of failures that image code raises, beside the file services'
// FileError. Messages are for programmers; the window turns every one of them
// into a row status.

// The data is not a valid image of its kind.
struct MalformedImage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The image is valid but larger than this program agrees to hold in memory.
struct ImageTooLarge : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace vardelo
