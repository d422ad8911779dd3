#pragma once
// The circumstances of one lunar eclipse: greatest phase, magnitudes, class and contact times.

namespace orvella {

// A plain record; the notification layer makes an alert of it.
class LunarEclipse {
public:
    enum class Class { total = 0, partial = 1, penumbral = 2 };

    LunarEclipse() = default;

    double tMax = 0; // Julian date of greatest eclipse
    double pMag = 0; // penumbral magnitude at tMax
    double uMag = 0; // umbral magnitude at tMax
    // Contact times (Julian dates): penumbra and umbra first touched (P1, U1), totality from U2 to U3,
    // umbra and penumbra left (U4, P4). 0 for contacts the eclipse does not have, NaN for one that
    // could not be found.
    double tP1 = 0;
    double tU1 = 0;
    double tU2 = 0;
    double tU3 = 0;
    double tU4 = 0;
    double tP4 = 0;
    Class type = Class::penumbral;
};

} // namespace orvella
