#pragma once
// Which constellation contains a direction: the IAU boundaries as Roman's (1987) table of blocks in
// the equator and equinox of B1875.0, read from the bundle's "constellationBlocks.json".
//
// The table is a JSON array of declination bands, searched in order:
//   [decLimitDegrees, [[raLimitHours, "Constellation name"], ...]]
// A band serves directions whose B1875 declination is strictly below its limit; within it, the first
// entry whose limit is strictly above the direction's B1875 right ascension (in [0, 24) hours) names
// the constellation. A band none of whose entries matches is passed over. So a direction exactly on a
// limit belongs to the band or entry after it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Mat.h"
#include "foundation/Value.h"

namespace orvella {

class ConstellationID {
public:
    struct Entry {
        double raLimitHours = 0;
        std::optional<std::string> name; // absent when the table holds something other than text
    };
    struct Band {
        double decLimitDegrees = 0;
        std::vector<Entry> entries;
    };
    using Blocks = std::vector<Band>;

    // The epoch of the boundaries, B1875.0, as a Julian date.
    static constexpr double kBoundaryEpoch = 2405889.258550475;

    // The bundle's table, read once on first use. A table that is missing or malformed is logged at
    // error level and taken as empty, so that every lookup answers nothing.
    static const Blocks& blocks();
    // The table in `json`; nothing when it is not an array of [number, [[number, any], ...]] bands.
    static std::optional<Blocks> parseBlocks(const Value& json);
    // The table in the file at `path`, under the rules of blocks().
    static Blocks loadBlocks(const std::filesystem::path& path);

    // The constellation containing the scene direction (x, y, z) (any non-zero length), or nothing.
    static std::optional<std::string> constellationAt(double x, double y, double z);
    // The same lookup with a given table and frame rotation.
    static std::optional<std::string> constellationAt(const Blocks& blocks, const Mat3d& sceneToBoundaryFrame,
                                                      double x, double y, double z);

    // The rotation from the scene frame to the equator and equinox of B1875.0. The scene frame is the
    // J2000 mean equator and equinox, so it starts as precessionFromJ2000(kBoundaryEpoch); the planet
    // loader may replace it with the home planet's frame at B1875.0.
    static Mat3d inverseBoundaryEpochMatrix();
    static void setInverseBoundaryEpochMatrix(const Mat3d& matrix);

    // The IAU 1976 precession matrix (Lieske et al. 1977) from the mean equator and equinox of J2000
    // to those of the Julian date jdTT (TT): v_date = P v_J2000. Good to well under an arcsecond over
    // the centuries around J2000, which is all the boundary lookup needs. It serves this lookup only.
    static Mat3d precessionFromJ2000(double jdTT);
};

} // namespace orvella
