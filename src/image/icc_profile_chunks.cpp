/*
 * Reassembles an ICC profile from APP2 chunks: the first valid chunk fixes the count and makes one
 * slot per sequence number, later chunks fill their slots, and the slots are then joined in order.
 */
#include "image/icc_profile_chunks.h"

#include <cstring>

namespace vardelo {

namespace {

constexpr char kIccSignature[] = "ICC_PROFILE";  // with its terminating zero
constexpr std::size_t kSignatureBytes = sizeof kIccSignature;
// 12 signature bytes with the zero, then the sequence number and the count: 14 in all.
constexpr std::size_t kChunkHeaderBytes = kSignatureBytes + 2;

bool is_icc_chunk(std::span<const std::uint8_t> body) {
    return body.size() >= kChunkHeaderBytes && std::memcmp(body.data(), kIccSignature, kSignatureBytes) == 0;
}

}  // namespace

std::vector<std::uint8_t> assemble_icc_profile(const std::vector<std::span<const std::uint8_t>>& app2_bodies) {
    std::vector<std::span<const std::uint8_t>> chunks;  // by sequence number less one
    int declared_count = 0;
    for (const auto& body : app2_bodies) {
        if (!is_icc_chunk(body)) continue;
        const int number = body[kSignatureBytes];
        const int count = body[kSignatureBytes + 1];
        if (declared_count == 0) {
            // A count of zero would leave no slot to fill.
            if (count == 0) return {};
            declared_count = count;
            chunks.assign(static_cast<std::size_t>(count), {});
        }
        if (count != declared_count || number < 1 || number > declared_count) return {};
        auto& slot = chunks[static_cast<std::size_t>(number - 1)];
        // A slot already holding data means a repeated number.
        if (slot.data() != nullptr) return {};
        slot = body.subspan(kChunkHeaderBytes);
    }
    std::vector<std::uint8_t> profile;
    for (const auto& chunk : chunks) {
        // An unfilled slot is a missing chunk.
        if (chunk.data() == nullptr) return {};
        profile.insert(profile.end(), chunk.begin(), chunk.end());
    }
    return profile;
}

}  // namespace vardelo
