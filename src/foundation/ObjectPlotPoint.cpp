#include "foundation/ObjectPlotPoint.h"

namespace orvella {

ObjectPlotPoint objectPlotMaxMagnitudeIn(const std::vector<ObjectPlotPoint>& points) {
    ObjectPlotPoint best;
    for (const ObjectPlotPoint& p : points)
        if (p.magnitude > best.magnitude) best = p;
    return best;
}

ObjectPlotPoint objectPlotMaxAltitudeIn(const std::vector<ObjectPlotPoint>& points) {
    ObjectPlotPoint best;
    for (const ObjectPlotPoint& p : points)
        if (p.altitude > best.altitude) best = p;
    return best;
}

} // namespace orvella
