#pragma once
// The binary point files of the constellation figures and boundaries.
//
// Layout, little-endian: a signed 32-bit count, then count points of three IEEE 754 single-precision
// floats (x, y, z) in the scene frame. Points 2k and 2k + 1 are the ends of segment k.
//
// The reader checks the count against the file's size: a file that is shorter or longer than
// 4 + 12 x count bytes, or that announces a negative count, is rejected as a whole, so a damaged file
// never shows as a partial figure.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Vec.h"

namespace orvella {

class VertexFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct VertexFile {
    std::int32_t count = 0;
    // x, y, z of each point in turn (3 x count floats).
    std::vector<float> coordinates;

    // Throws VertexFileError with a message naming the file when it cannot be read or its size does
    // not match its count.
    static VertexFile read(const std::filesystem::path& path);
    // The same checks on bytes already in memory; `name` only labels the error messages.
    static VertexFile parse(std::string_view bytes, const std::string& name);

    // The points as (x, y, z, 1), in file order (the form the lines renderer uploads).
    std::vector<Vec4f> homogeneousPoints() const;

    // The bytes of a file holding these points (used by tests and tools).
    static std::string encode(const std::vector<Vec3f>& points);
};

} // namespace orvella
