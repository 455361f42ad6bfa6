#pragma once

#include <stdexcept>
#include <string>

namespace vardelo {

// The closed set of failures that image and file code raises. Messages are for
// programmers; the window turns every one of them into a row status.

// The file could not be opened or read (missing, no rights, not a regular file).
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The data is not a valid image of its kind.
struct MalformedImage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The image is valid but larger than this program agrees to hold in memory.
struct ImageTooLarge : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace vardelo
