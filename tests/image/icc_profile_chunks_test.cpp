/*
 * Checks that assemble_icc_profile joins the ICC_PROFILE chunks found among APP2 segment bodies
 * into one profile, ordered by their chunk numbers. chunk builds each body, and assembled passes
 * the bodies as spans and turns the result into a string so that cases compare as text. The table
 * covers chunks out of order, an empty chunk, and bodies of other uses that must be passed over.
 * For every inconsistent set the expected result is empty: a missing or repeated number, counts
 * that disagree, number 0, a number past the count, count 0, or a header cut short.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/icc_profile_chunks.h"

namespace vardelo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Layout is the 12-byte identifier with its terminating zero, then one byte of chunk number, one
// byte of chunk count, then the data; chunk(2, 3, "cd") is therefore 16 bytes.
Bytes chunk(int number, int count, const std::string& data) {
    Bytes body = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    body.push_back(static_cast<std::uint8_t>(number));
    body.push_back(static_cast<std::uint8_t>(count));
    body.insert(body.end(), data.begin(), data.end());
    return body;
}

std::string assembled(const std::vector<Bytes>& bodies) {
    // Each Bytes converts to a span over its own storage, so the spans are valid only while bodies
    // is alive, which covers the call below.
    std::vector<std::span<const std::uint8_t>> spans(bodies.begin(), bodies.end());
    const Bytes profile = assemble_icc_profile(spans);
    return {profile.begin(), profile.end()};
}

TEST(IccProfileChunks, JoinsChunksByTheirNumbers) {
    const Bytes xmp = {'h', 't', 't', 'p', ':', '/', '/'};
    struct Case {
        const char* what;
        std::vector<Bytes> bodies;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"one chunk", {chunk(1, 1, "whole")}, "whole"},
        {"in order", {chunk(1, 3, "ab"), chunk(2, 3, "cd"), chunk(3, 3, "ef")}, "abcdef"},
        {"out of order", {chunk(3, 3, "ef"), chunk(1, 3, "ab"), chunk(2, 3, "cd")}, "abcdef"},
        {"other APP2 uses passed over", {xmp, chunk(1, 2, "ab"), Bytes{'F', 'P', 'X', 'R', 0}, chunk(2, 2, "cd")}, "abcd"},
        {"an empty chunk", {chunk(1, 2, "ab"), chunk(2, 2, "")}, "ab"},
        {"none", {}, ""},
        {"only other uses", {xmp}, ""},
        {"a chunk missing", {chunk(1, 3, "ab"), chunk(3, 3, "ef")}, ""},
        {"a chunk repeated", {chunk(1, 2, "ab"), chunk(1, 2, "ab"), chunk(2, 2, "cd")}, ""},
        {"counts that disagree", {chunk(1, 2, "ab"), chunk(2, 3, "cd")}, ""},
        {"number 0", {chunk(0, 1, "ab")}, ""},
        {"number past the count", {chunk(1, 2, "ab"), chunk(3, 2, "cd")}, ""},
        {"count 0", {chunk(1, 0, "ab")}, ""},
        {"header cut short", {Bytes{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(assembled(c.bodies), c.want);
    }
}

}  // namespace
}  // namespace vardelo
