#pragma once

#include <cstdio>
#include <cstdlib>

namespace vardelo::fuzzing {

// A broken invariant is a finding: say which and stop, so that the fuzzer
// keeps the input and the replay fails.
[[noreturn]] inline void broken(const char* invariant) {
    std::fprintf(stderr, "broken invariant: %s\n", invariant);
    std::abort();
}

inline void require(bool holds, const char* invariant) {
    if (!holds) broken(invariant);
}

}  // namespace vardelo::fuzzing
