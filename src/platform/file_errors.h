#pragma once

#include <stdexcept>

namespace vardelo {

// Failures of the file services. Messages are for programmers; callers turn
// them into a row status or a set-aside settings file.

// The file could not be opened or read (missing, no rights, not a regular file).
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file is larger than the caller agreed to read into memory. Refused
// before any byte is read.
struct FileTooLarge : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace vardelo
