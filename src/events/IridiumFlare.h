#pragma once
// A satellite flare: the brief glint when a flat panel of a satellite mirrors the Sun towards the
// observer. The notification fires five minutes before the peak.

#include <string>

#include "events/AlertBase.h"
#include "foundation/Time.h"
#include "foundation/Value.h"
#include "foundation/Vec.h"

namespace orvella {

class IridiumFlare : public AlertBase {
public:
    IridiumFlare() = default;
    // Reads the dictionary form; missing or unreadable numbers read as 0, a missing name as empty.
    explicit IridiumFlare(const ValueDict& dictionary);

    double jD = 0;         // Julian date (UT) of the peak
    double angle = 0;      // panel normal to the Sun-observer bisector, radians
    double distance = 0;   // observer from the axis of the reflected beam, light-years
    double mag = 0;        // apparent magnitude at the peak, flare included
    double visibility = 0; // limiting magnitude there minus mag
    Vec2d horizontal;      // (azimuth from north through east in (0, 2 pi], altitude), radians
    std::string commonName;
    std::string mirrorName;
    std::string _targetId;

    std::string name() const override;
    std::string title() const override;
    std::string body() const override;
    Date alertDate() const override { return dateFromJulianDate(jD - 0.003472222222222222); }
    Date startDate() const override { return dateFromJulianDate(jD); }
    std::optional<Date> endDate() const override { return startDate(); }
    std::optional<std::string> targetId() const override { return _targetId; }
    PicturePtr icon() const override;

    std::string type() const { return "satelliteFlare"; }
    std::string details() const { return {}; }
    std::string description() const;
    // "class", "jD", "angle", "distance", "mag", "visibility", "horizontal", "commonName".
    ValueDict archive() const;
};

} // namespace orvella
