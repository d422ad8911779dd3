#pragma once
// The constellation boundary lines, read once from the bundle's "constellationBoundaries.bin".
//
// The file has the layout of the figure vertex files (VertexFile): points in the scene frame on the
// sky sphere, taken in pairs as segments. A missing file gives no points without a message; a file
// whose size does not match its count gives no points and an error-level log line.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace orvella {

class ConstellationBoundaries {
public:
    // The one instance, read from the bundle on first use (safe against concurrent first calls).
    static ConstellationBoundaries& shared();

    // An empty set, or the points of the file at `path` under the rules above.
    ConstellationBoundaries() = default;
    explicit ConstellationBoundaries(const std::filesystem::path& path);

    // x, y, z of each point in turn (3 x nVertices floats).
    std::vector<float> vertices;
    // The number of points.
    std::int64_t nVertices = 0;
};

} // namespace orvella
