#pragma once
// "Sky Report" reminders 4, 8 and 16 weeks and one, two and four years ahead, each naming what is worth
// a look after dark on that date. Recomputed on every update pass, so a reminder fires only when the
// application has not been used for that long. English only.

#include <memory>
#include <optional>
#include <vector>

#include "astro/Location.h"
#include "events/Alert.h"
#include "events/NotificationScheduler.h"
#include "sky/CelestialObject.h"

namespace orvella {

class ReminderScheduler : public NotificationScheduler {
public:
    // Bright objects close together in the sky, seeded by the first.
    struct Arrangement {
        std::vector<std::shared_ptr<CelestialObject>> objects;
        double m = 0;                // combined apparent magnitude
        Vec2d horizontalCoordinates; // (azimuth, altitude) of the seed, radians
    };

    static ReminderScheduler& shared();

    std::string title() const override { return "Sky Report"; }
    std::string thumbnail() const override { return "feedback"; }
    std::string topic() const override { return "reminder"; }
    double recalculationInterval() const override { return 0.0; }
    std::string enabledKey() const override { return "notification.reminder.isEnabled"; }
    std::string className() const override { return "ReminderScheduler"; }

    // In offset order; stops at the first date without a reminder.
    AlertList calculateNotifications() override;
    AlertList calculateNotificationsAt(double now);

    // The reminder for the first dark moment at or after t, or nothing.
    std::shared_ptr<Alert> createReminderAlertAt(double t);

    // ---- the parts, with the sky's objects passed in ----
    // t, or t advanced by 1, 1 + 2, 1 + 2 + 3 ... hours (at most 11 tries) until the Sun is below -6
    // degrees for the observer; nothing when it never is.
    static std::optional<double> darkTimeFrom(double t, CelestialObject& sun, const Location& observer);
    // The arrangements of the candidates above 5 degrees and brighter than magnitude 2, brightest first
    // (ties keep candidate order); the Moon alone makes none.
    static std::vector<Arrangement>
    arrangements(const std::vector<std::shared_ptr<CelestialObject>>& candidates, const CelestialObject* moon,
                 const Location& observer, double t);
    // The planets, the Moon, stars s1 to s14 and the Messier objects by brightness.
    static std::vector<std::shared_ptr<CelestialObject>> candidates();

    // "", "A", "A and B", "A, B and C".
    static std::string joinedNameList(const std::vector<std::string>& names);
    // "Venus is bright low in the western sky", "Jupiter and Saturn are together in the southeastern sky".
    static std::string arrangementSentence(const std::vector<std::string>& names, double azimuth,
                                           double altitude);
};

} // namespace orvella
