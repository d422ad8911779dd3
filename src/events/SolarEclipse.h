#pragma once
// A solar eclipse seen from the observer's place, as an alert: greatest eclipse and the contact times
// there. The notification fires at first contact and a tap selects the Sun.

#include "events/AlertBase.h"
#include "foundation/Time.h"

namespace orvella {

class SolarEclipse : public AlertBase {
public:
    enum class Class { annular = 0, total = 1, partial = 2 };

    SolarEclipse() = default;

    // Julian dates (UT). Annular and total: t1 to t4 are the four contacts. Partial: t1 the first
    // contact, t2 the last, t3 and t4 stay 0. A contact that could not be found is NaN.
    double tMax = 0;
    double t1 = 0;
    double t2 = 0;
    double t3 = 0;
    double t4 = 0;
    Class type = Class::annular;

    std::string typeString() const;

    std::string name() const override { return typeString(); }
    std::string emoji() const override { return "\U0001F60E"; }
    std::string title() const override { return typeString(); }
    std::string body() const override;
    Date startDate() const override { return dateFromJulianDate(t1); }
    std::optional<Date> endDate() const override {
        return dateFromJulianDate(type == Class::partial ? t2 : t4);
    }
    // The Sun.
    std::optional<std::string> targetId() const override { return std::string("s0"); }
    // The Sun drawn 96 x 96 points from the observer at greatest eclipse, zenith up, with the Moon moved
    // there too.
    PicturePtr icon() const override;

    // "<SolarEclipse type=... tMax=...>"
    std::string description() const;
};

} // namespace orvella
