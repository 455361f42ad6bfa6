#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "image/image_errors.h"

namespace vardelo {

// Reads little-endian numbers from a byte span, front to back. Every read is
// checked against the end of the span; reading past it throws MalformedImage, so
// a decoder built on it cannot touch memory outside the file it was given.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }

    std::uint8_t u8() { return take(1)[0]; }

    std::uint16_t u16() {
        const auto b = take(2);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }

    std::uint32_t u32() {
        const auto b = take(4);
        return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
               std::uint32_t{b[3]} << 24;
    }

    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

    std::span<const std::uint8_t> take(std::size_t count) {
        if (count > remaining()) {
            throw MalformedImage("data ends " + std::to_string(remaining()) + " bytes after offset " +
                                 std::to_string(position_) + ", " + std::to_string(count) + " needed");
        }
        const auto part = bytes_.subspan(position_, count);
        position_ += count;
        return part;
    }

    void skip(std::size_t count) { take(count); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace vardelo
