#pragma once
// A visible satellite pass as an alert: the notification fires when the satellite appears and a tap
// selects it. Names and texts are taken from the satellite list afresh on each call, so a satellite that
// has left the feed leaves its passes with an empty title and body.

#include "astro/SatelliteAppearance.h"
#include "events/AlertBase.h"
#include "foundation/Time.h"

namespace orvella {

class SatelliteAppearanceAlert : public AlertBase, public SatelliteAppearance {
public:
    SatelliteAppearanceAlert() = default;
    explicit SatelliteAppearanceAlert(const SatelliteAppearance& pass) : SatelliteAppearance(pass) {}

    // The satellite's name + " " + localised "appearance".
    std::string name() const override;
    std::string emoji() const override { return "\U0001F6F0\uFE0F"; }
    std::string title() const override;
    std::string body() const override;
    Date startDate() const override { return dateFromJulianDate(t_appear); }
    std::optional<Date> endDate() const override { return dateFromJulianDate(t_disappear); }
    std::optional<std::string> targetId() const override { return objectId; }

    // "<name> yyyy-MM-dd hh:mm:ss-hh:mm:ss max_elev = <deg> deg max_mag = <m>m prom = <m>m"; empty when
    // the satellite is not found.
    std::string description() const;

    // Short time without date, shared.
    static const DateFormatter& appearanceTimeFormatter();

private:
    std::optional<std::string> satelliteName() const;
};

} // namespace orvella
