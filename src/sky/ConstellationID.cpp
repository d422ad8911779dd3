#include "sky/ConstellationID.h"

#include <cmath>
#include <mutex>
#include <numbers>

#include "foundation/Bundle.h"
#include "foundation/Json.h"
#include "foundation/Logger.h"

namespace orvella {

namespace {

std::mutex& matrixMutex() {
    static std::mutex m;
    return m;
}

Mat3d& storedMatrix() {
    static Mat3d matrix = ConstellationID::precessionFromJ2000(ConstellationID::kBoundaryEpoch);
    return matrix;
}

// Active rotations: rotZ turns x towards y, rotY turns x towards -z (so that a positive angle moves
// the pole towards the equinox, as the precession angle theta does).
Mat3d rotZ(double a) {
    const double c = std::cos(a), s = std::sin(a);
    return Mat3d::fromRows({c, -s, 0, s, c, 0, 0, 0, 1});
}

Mat3d rotY(double a) {
    const double c = std::cos(a), s = std::sin(a);
    return Mat3d::fromRows({c, 0, -s, 0, 1, 0, s, 0, c});
}

} // namespace

Mat3d ConstellationID::precessionFromJ2000(double jdTT) {
    // Lieske et al. (1977) with the starting epoch J2000 (T = 0); t in Julian centuries.
    const double t = (jdTT - 2451545.0) / 36525.0;
    const double arcsec = std::numbers::pi / (180.0 * 3600.0);
    const double zeta = ((0.017998 * t + 0.30188) * t + 2306.2181) * t * arcsec;
    const double z = ((0.018203 * t + 1.09468) * t + 2306.2181) * t * arcsec;
    const double theta = ((-0.041833 * t - 0.42665) * t + 2004.3109) * t * arcsec;
    return rotZ(z) * rotY(theta) * rotZ(zeta);
}

Mat3d ConstellationID::inverseBoundaryEpochMatrix() {
    std::lock_guard lock(matrixMutex());
    return storedMatrix();
}

void ConstellationID::setInverseBoundaryEpochMatrix(const Mat3d& matrix) {
    std::lock_guard lock(matrixMutex());
    storedMatrix() = matrix;
}

std::optional<ConstellationID::Blocks> ConstellationID::parseBlocks(const Value& json) {
    const ValueList* bands = json.list();
    if (!bands) return std::nullopt;
    Blocks blocks;
    blocks.reserve(bands->size());
    for (const Value& bandValue : *bands) {
        const ValueList* band = bandValue.list();
        if (!band || band->size() != 2) return std::nullopt;
        auto decLimit = (*band)[0].asNumber();
        const ValueList* entries = (*band)[1].list();
        if (!decLimit || !entries) return std::nullopt;
        Band parsed{*decLimit, {}};
        parsed.entries.reserve(entries->size());
        for (const Value& entryValue : *entries) {
            const ValueList* entry = entryValue.list();
            if (!entry || entry->size() != 2) return std::nullopt;
            auto raLimit = (*entry)[0].asNumber();
            if (!raLimit) return std::nullopt;
            parsed.entries.push_back(
                {*raLimit, (*entry)[1].isString() ? (*entry)[1].asString() : std::nullopt});
        }
        blocks.push_back(std::move(parsed));
    }
    return blocks;
}

ConstellationID::Blocks ConstellationID::loadBlocks(const std::filesystem::path& path) {
    auto json = readJsonFile(path);
    if (!json) {
        ORV_LOG_ERROR("Couldn't read the constellation block table " + path.filename().string());
        return {};
    }
    auto blocks = parseBlocks(*json);
    if (!blocks) {
        ORV_LOG_ERROR("The constellation block table " + path.filename().string() + " is malformed");
        return {};
    }
    return std::move(*blocks);
}

const ConstellationID::Blocks& ConstellationID::blocks() {
    static const Blocks table = [] {
        auto path = bundleResource("constellationBlocks", "json");
        if (!path) {
            ORV_LOG_ERROR("Couldn't find constellationBlocks.json");
            return Blocks{};
        }
        return loadBlocks(*path);
    }();
    return table;
}

std::optional<std::string> ConstellationID::constellationAt(double x, double y, double z) {
    return constellationAt(blocks(), inverseBoundaryEpochMatrix(), x, y, z);
}

std::optional<std::string> ConstellationID::constellationAt(const Blocks& blocks,
                                                            const Mat3d& sceneToBoundaryFrame, double x,
                                                            double y, double z) {
    if (x == 0 && y == 0 && z == 0) return std::nullopt;
    const Vec3d v = sceneToBoundaryFrame * Vec3d(x, y, z);
    const double pi = std::numbers::pi;
    const double dec = std::atan2(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1])) / (pi / 180.0);
    double ra = std::atan2(v[1], v[0]);
    ra -= 2 * pi * std::floor(ra / (2 * pi));
    ra /= pi / 12.0;
    if (ra >= 24.0) ra = 0.0; // a tiny negative angle can round up to 2 pi
    for (const Band& band : blocks) {
        if (!(dec < band.decLimitDegrees)) continue;
        for (const Entry& entry : band.entries)
            if (entry.raLimitHours > ra) return entry.name;
    }
    return std::nullopt;
}

} // namespace orvella
