#pragma once
// The whole built-in sky for the sky view benchmarks: every catalogue, the planets and moons, and
// stand-ins for background pictures the bundle does not have yet.

#include <cstdlib>
#include <filesystem>

#include "app/SkyViewController.h"
#include "astro/Location.h"
#include "sky/Constellation.h"
#include "sky/DeepSkyObject.h"
#include "sky/MeteorShower.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"

namespace orvella::bench {

inline void useBuiltInResources() {
    setenv("ORVELLA_RESOURCES", ORVELLA_RESOURCES_DIR, 0);
}

inline bool bundleHasPicture(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(ORVELLA_RESOURCES_DIR) / "textures";
    return std::filesystem::exists(folder / (name + ".png")) ||
           std::filesystem::exists(folder / (name + ".jpg"));
}

inline void loadWholeSky() {
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    MovingObject::loadAsteroids();
    Star::loadStars();
    DeepSkyObject::loadObjects();
    Constellation::loadConstellations();
    MeteorShower::loadShowers();
}

// Every display switch on, looking at Orion from 52 degrees north on a winter night.
inline void showEverything(SkyViewController& sky) {
    auto location = std::make_shared<Location>();
    location->setWithLongitude(0, 52 * 3.14159265358979 / 180);
    location->useLocationManager = false;
    Location::setCurrent(location);
    sky.trackingFlag = false;
    sky.setNowFlag(false);
    sky.setJulianDate(2460320.5);
    sky.azimuth = 2.9;
    sky.altitude = 0.45;
    sky.starLabelsFlag = sky.constellationLinesFlag = sky.constellationLabelsFlag = true;
    sky.constellationArtFlag = sky.constellationBoundariesFlag = true;
    sky.deepSkyAbstractFlag = sky.deepSkyRealisticFlag = sky.deepSkyObjectNames = true;
    sky.planetLabelsFlag = sky.equatorialGridFlag = sky.eclipticGridFlag = true;
    sky.galacticGridFlag = sky.altazimuthalGridFlag = sky.eclipticFlag = true;
    sky.starLimitingMagnitudeParameter = 1;
}

} // namespace orvella::bench
