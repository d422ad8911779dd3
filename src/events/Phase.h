#pragma once
// One principal phase of the Moon as an alert: its instant, its kind and how close the Moon is then.
// The notification fires at the instant of the phase; a full moon near perigee or with a traditional
// name gets an extra line.

#include <optional>
#include <string>

#include "events/AlertBase.h"
#include "foundation/Time.h"
#include "sky/LunarPhase.h"

namespace orvella {

class Phase : public AlertBase {
public:
    Phase() = default;

    std::optional<std::string> _targetId; // uniqueId of the Moon
    double t = 0;                         // Julian date (UT) of the phase
    PhaseType type = PhaseType::newMoon;
    // 1 at 356,400 km from the Earth's centre, 0 at 406,700 km, linear between and beyond.
    double supermoonFactor = 0;

    // 0 to 3 set that type; anything else a new moon.
    void useTypeWithValue(int value);

    std::string name() const override;
    std::string emoji() const override;
    std::string title() const override { return name(); }
    std::string body() const override;
    Date startDate() const override { return dateFromJulianDate(t); }
    std::optional<Date> endDate() const override { return startDate(); }
    std::optional<std::string> targetId() const override { return _targetId; }
    // The target drawn 96 x 96 points as the observer sees it at t, up along the celestial pole.
    PicturePtr icon() const override;

    // "<Phase date=... type=...>"
    std::string description() const;

    // Medium date without time, and short time without date; shared, made on first use.
    static const DateFormatter& dateFormatter();
    static const DateFormatter& timeFormatter();
};

} // namespace orvella
