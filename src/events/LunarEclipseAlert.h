#pragma once
// A lunar eclipse as an alert: the notification fires when the umbral phase begins (the penumbral phase
// for a penumbral eclipse) and a tap selects the Moon.

#include "astro/LunarEclipse.h"
#include "events/AlertBase.h"

namespace orvella {

class LunarEclipseAlert : public AlertBase, public LunarEclipse {
public:
    LunarEclipseAlert() = default;
    explicit LunarEclipseAlert(const LunarEclipse& eclipse) : LunarEclipse(eclipse) {}

    std::string name() const override;
    std::string emoji() const override { return "\U0001F315"; }
    std::string title() const override { return name(); }
    std::string body() const override;
    Date startDate() const override;
    std::optional<Date> endDate() const override;
    // The Moon's uniqueId.
    std::optional<std::string> targetId() const override;
    // The Moon drawn 96 x 96 points from the observer at greatest eclipse, zenith up.
    PicturePtr icon() const override;
};

} // namespace orvella
