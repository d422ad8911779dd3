#pragma once
// What one frame of the sky shows: the display switches and limits the owner of a renderer writes
// before every frame (the sky view from its settings, the picture maker before each picture).

#include <cstdint>
#include <memory>

namespace orvella {

class CelestialObject;
class Location;

struct RendererOptions {
    double deepSkyObjectLimitingMagnitude = 9.0;
    bool deepSkyLabels = true;
    bool deepSkyRealisticImages = true;
    bool deepSkySymbols = false;
    bool equatorialGrid = true;
    bool ecliptic = true;
    bool eclipticGrid = false;
    bool galacticGrid = false;
    bool altazimuthalGrid = false;
    bool horizon = true;
    bool meteorShowers = true;
    bool starLabels = true;
    double starLimitingMagnitude = 5.0;
    bool constellationArt = true;
    bool constellationBoundaries = false;
    bool constellationLabels = true;
    bool constellationLines = true;
    // Julian date of the frame: every pass places, sizes and lights the bodies at this moment.
    double t = 0;
    // The observer whose horizon the ground, the altazimuthal grid and the compass follow; none draws
    // them on the equator's frame.
    std::shared_ptr<const Location> observer;
    // Marked on screen; the options keep it alive.
    std::shared_ptr<CelestialObject> selectedObject;
    bool redModeFlag = false;
    // Whether the star octree walk keeps to its loading budget.
    bool timeout = true;
    bool planetLabelsFlag = true;
    bool compassLabelsFlag = true;
    bool shouldRenderTelrad = false;
    // A picture of one catalogue star (its index; -1 for none) draws that star's sprite this many times
    // its size, so that it stands out of its neighbours in a picture larger than a thumbnail.
    std::int64_t pictureSubjectStar = -1;
    double pictureSubjectScale = 1;
};

} // namespace orvella
