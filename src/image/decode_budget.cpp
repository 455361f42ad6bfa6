/*
 * Refuses a decode whose estimated peak bytes exceed the limits' memory budget by throwing
 * ImageTooLarge.
 */
#include "image/decode_budget.h"

#include "image/image_errors.h"

namespace vardelo {

void check_decode_memory(std::uint64_t bytes, const DecodeLimits& limits, const std::string& what) {
    // Exactly the budget still passes.
    if (bytes > limits.memory_bytes) {
        throw ImageTooLarge(what + " would need " + std::to_string(bytes) + " bytes, over the budget of " +
                            std::to_string(limits.memory_bytes) + " bytes");
    }
}

}  // namespace vardelo
