#include "astro/FlareVector.h"

#include "astro/OrbitText.h"

namespace orvella {

std::string FlareVector::description() const {
    return name + " (" + orbittext::shortestDecimal(vector[0]) + ", " +
           orbittext::shortestDecimal(vector[1]) + ", " + orbittext::shortestDecimal(vector[2]) + ")";
}

} // namespace orvella
