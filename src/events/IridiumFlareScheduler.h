#pragma once
// Satellite flares over the next 14 nights, for every satellite whose brightness model carries flare
// vectors. A complete scheduler, but not in the registry: it computes only when called directly.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "astro/AstroObject.h"
#include "astro/FlareVector.h"
#include "astro/Location.h"
#include "events/IridiumFlare.h"
#include "events/NotificationScheduler.h"

namespace orvella {

class IridiumFlareScheduler : public NotificationScheduler {
public:
    static IridiumFlareScheduler& shared();

    std::string title() const override { return "Iridium Flares"; }
    std::string thumbnail() const override { return "iridium"; }
    std::string topic() const override { return "iridium.flares"; }
    double recalculationInterval() const override { return 7.0; }
    double calculationTimespan() const override { return 14.0; }
    bool enabledByDefault() const override { return false; }
    std::string className() const override { return "IridiumFlareScheduler"; }
    std::vector<std::string> observedBroadcasts() const override {
        return {"satelliteDataDidChange", "locationChanged"};
    }

    // All of them IridiumFlare, by peak time.
    AlertList calculateNotifications() override;
    AlertList calculateNotificationsAt(double now);

    // The first night (Sun below limit, radians) from b to c: its start and end (c when it lasts
    // beyond), or nothing when it does not begin before c.
    static std::optional<std::pair<double, double>> nextNight(double b, double c, const Location& observer,
                                                              double limit);

    // The satellite as the flare search sees it.
    struct Candidate {
        AstroObject* satellite = nullptr;
        std::vector<std::shared_ptr<FlareVector>> flareVectors;
        std::string commonName;
        std::string targetId;
    };
    // Appends the flares of the satellite's passes culminating between start and stop.
    static void flaresInNight(const Candidate& candidate, double start, double stop, const Location& observer,
                              std::vector<std::shared_ptr<IridiumFlare>>& flares);
};

} // namespace orvella
