#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/regular_file.h"

namespace vardelo::fuzzing {

// One in-memory regular file per process that each input is written into, so
// that the decoders which take a path read it as they read a user's file,
// without touching the disk.
class InputFile {
public:
    InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Replaces the file's contents with the input and returns a path to it.
    const std::string& hold(const std::uint8_t* data, std::size_t size);

private:
    UniqueFd fd_;
    std::string path_;
};

}  // namespace vardelo::fuzzing
