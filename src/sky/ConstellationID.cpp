#include "sky/ConstellationID.h"

#include <cmath>
#include <mutex>
#include <numbers>

#include "astro/DE404Theory.h"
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

} // namespace

Mat3d ConstellationID::precessionFromJ2000(double jdTT) {
    // Columns: the J2000 axes carried to the mean equator and equinox of the date.
    Vec3d x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    precessVector(x, -1, jdTT);
    precessVector(y, -1, jdTT);
    precessVector(z, -1, jdTT);
    return Mat3d::withRows(x, y, z).transposed();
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
