#pragma once
// The whole built-in sky for the sky view benchmarks: every catalogue, the planets and moons, and
// stand-ins for background pictures the bundle does not have yet.

#include <cstdlib>
#include <filesystem>

#include "app/SkyViewController.h"
#include "astro/Location.h"
#include "render/models/MakeMetalModel.h"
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

// In start-up's order: the catalogues first, then the solar system. The planets orbit the catalogue's
// Sun: loaded before it, they would have no parent, stay at the origin unplaced, and the observer on the
// Earth would stand inside the Sun (whose disc then keeps every label off the frame).
inline void loadWholeSky() {
    Star::loadStars();
    DeepSkyObject::loadObjects();
    Constellation::loadConstellations();
    MeteorShower::loadShowers();
    // Bodies carry their 3D models only when the factory is there before they are built.
    installMetalModelFactory();
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    MovingObject::loadAsteroids();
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
