#pragma once
// One annual meteor shower: its radiant (on the sky sphere), its season of activity, its zenithal
// hourly rate and the speed of its meteors. The built-in table "meteorShowers.plist" lists them; they
// are loaded once at start-up.
//
// The shower answers whether it is active at the sky view's date (by day numbers, see
// MeteorShowerCalendar), and makes the notification records of its yearly peaks from the Sun's
// ecliptic longitude seen from the home planet.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "sky/AlertRecord.h"
#include "sky/CelestialObject.h"

namespace orvella {

class MeteorShower;
using MeteorShowerPtr = std::shared_ptr<MeteorShower>;

class MeteorShower : public CelestialObject {
public:
    // One kilometre per second in light-years per day.
    static constexpr double kKmPerSecondInLyPerDay = 1.0570008340246156e-13 * 86400;

    std::string commonName; // a translation key
    std::int64_t index = -1;
    double startDay = 0, peakDay = 0, endDay = 0; // day numbers; peakDay 0: no known peak
    double solarLongitude = 0;                    // the Sun's ecliptic longitude at the peak, radians
    double frequency = 0;                         // zenithal hourly rate
    double speed = 0;                             // light-years per day
    Vec3d _position;                              // the radiant on the sky sphere
    std::map<std::string, std::string> _wikilinks;

    // A shower from a table entry; a value of the wrong kind counts as missing.
    static MeteorShowerPtr initWithMeteorShowerDictionary(const Value& dictionary);

    // ---- the table ----
    static std::vector<MeteorShowerPtr>& meteorShowers();
    // Fills the list from the bundle's table; a missing or unreadable table is logged and leaves it.
    static void loadShowers();
    static void loadShowersFromPath(const std::filesystem::path& path);
    // Registers the "e" identifiers.
    static void registerUniqueIds();

    // ---- CelestialObject ----
    std::string name() const override;
    std::optional<std::string> basicDescription() const override;
    bool distanceIsMeaningful() const override { return false; }
    Vec3d position() const override { return _position; }
    Vec3d positionAtTime(double) const override { return _position; }
    // The radiant seen from the camera: always 100 light-years away in its direction.
    Vec2d screenPoint(const OctreeCamera& camera) override;
    std::vector<std::string> summaryFieldsFromPosition(const Vec3d& viewpoint) override;
    std::string tableSubtext() const override { return dates(); }
    // Active, and the radiant above the horizon for the sky view.
    bool tableEnabled() override;
    bool visible() const override;
    ObjectTableCell tableCell() override;
    std::optional<std::map<std::string, std::string>> wikilinks() const override { return _wikilinks; }
    // The rate when active at the sky view's date, else 0.
    float selectionPriority(const OctreeCamera& camera) const override;
    ScreenPtr detailsViewController() override;
    ScreenPtr listViewController() override;
    // "e" and the index.
    std::optional<std::string> uniqueId() const override;
    std::string description() const override { return "<MeteorShower " + commonName + ">"; }
    PicturePtr categoryThumbnail() const override;

    // ---- the shower's own ----
    virtual bool activeAt(double julianDate) const;
    // One record per yearly peak from `from` to `to` (Julian dates); none before the home planet exists.
    virtual std::vector<AlertRecord> appearancesFrom(double from, double to);
    // "Aug 12 (Jul 17-Aug 24)"; empty without a peak day.
    virtual std::string dates() const;
    // The display dates (Julian dates) of the day numbers; no peak date without a peak day.
    virtual std::optional<double> peakDate() const;
    virtual double startDate() const;
    virtual double stopDate() const;
    virtual std::string speedString() const;
    virtual std::string zhrString() const;
    virtual std::string zhrAndSpeed() const;

    // The list order: the showers by their next peak counted from the date.
    static std::vector<MeteorShowerPtr> sortedByNextPeak(double julianDate);
    // The Sun's ecliptic longitude (J2000 ecliptic, radians) seen from the home planet; nothing without one.
    static std::optional<double> solarLongitudeAtTime(double julianDate);
    // "MMM d" in the device's time zone.
    static std::string formattedDisplayDate(double julianDate);
};

} // namespace orvella
