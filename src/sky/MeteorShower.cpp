#include "sky/MeteorShower.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <mutex>
#include <numbers>

#include "astro/AstroObject.h"
#include "foundation/Bundle.h"
#include "foundation/DescribeUnits.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "foundation/Mat.h"
#include "foundation/MyNumberFormatter.h"
#include "foundation/PropertyList.h"
#include "foundation/Time.h"
#include "sky/AppImage.h"
#include "sky/MeteorShowerCalendar.h"
#include "sky/SkySphere.h"
#include "sky/SkyViewState.h"

namespace orvella {

namespace {

constexpr double kDegree = 0.017453292519943295;
// The notification text (a translation key with placeholders).
constexpr const char* kPeakBody =
    "This meteor shower typically produces a maximum of {FREQUENCY} meteors per hour, traveling at {SPEED} "
    "km/s. The meteor shower will peak around {PEAK_TIME}.";

std::vector<MeteorShowerPtr>& showerList() {
    static std::vector<MeteorShowerPtr> list;
    return list;
}

const MyNumberFormatter& speedFormatter() {
    static const MyNumberFormatter formatter(NumberFormatter::withSignificantDigits(3));
    return formatter;
}

// Seconds the device's time zone is ahead of UT at the instant.
double utcOffsetSeconds(double julianDate) {
    std::time_t t = std::time_t(std::floor((julianDate - 2440587.5) * 86400.0));
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return double(local.tm_gmtoff);
}

double numberAt(const Value& d, const char* key) {
    const Value* v = d.find(key);
    return v && v->isNumber() ? *v->asNumber() : 0.0;
}

} // namespace

MeteorShowerPtr MeteorShower::initWithMeteorShowerDictionary(const Value& d) {
    if (!d.isDict()) return nullptr;
    auto s = std::make_shared<MeteorShower>();
    if (const Value* v = d.find("name"); v && v->isString()) s->commonName = *v->asString();
    s->startDay = numberAt(d, "startDate");
    s->endDay = numberAt(d, "endDate");
    s->peakDay = numberAt(d, "peakDate");
    s->solarLongitude = numberAt(d, "solarLongitude") * kDegree;
    const double ra = numberAt(d, "ra") * kDegree, dec = numberAt(d, "dec") * kDegree;
    s->_position =
        Vec3d(std::cos(ra) * std::cos(dec), std::sin(ra) * std::cos(dec), std::sin(dec)) * kSkySphereRadius;
    s->speed = numberAt(d, "speed") * kKmPerSecondInLyPerDay;
    s->frequency = numberAt(d, "zhr");
    if (const Value* v = d.find("wikilinks"); v && v->dict()) {
        for (const auto& [language, title] : *v->dict())
            if (auto text = title.asString()) s->_wikilinks[language] = *text;
    }
    return s;
}

// ---- the table ----

std::vector<MeteorShowerPtr>& MeteorShower::meteorShowers() {
    return showerList();
}

void MeteorShower::loadShowers() {
    auto path = bundleResource("meteorShowers", "plist");
    if (!path) {
        ORV_LOG_ERROR("Couldn't find meteorShowers.plist");
        return;
    }
    loadShowersFromPath(*path);
}

void MeteorShower::loadShowersFromPath(const std::filesystem::path& path) {
    auto table = readPropertyListFile(path);
    if (!table || !table->list()) {
        ORV_LOG_ERROR("Couldn't load meteorShowers.plist");
        return;
    }
    std::vector<MeteorShowerPtr> loaded;
    for (const Value& entry : *table->list()) {
        auto shower = initWithMeteorShowerDictionary(entry);
        if (!shower) continue;
        shower->index = std::int64_t(loaded.size());
        loaded.push_back(std::move(shower));
    }
    showerList() = std::move(loaded);
    registerUniqueIds();
}

void MeteorShower::registerUniqueIds() {
    auto sources = CelestialObject::uniqueIdSources();
    sources.meteorShowers = [] {
        const auto& list = meteorShowers();
        return std::vector<CelestialObjectPtr>(list.begin(), list.end());
    };
    CelestialObject::setUniqueIdSources(std::move(sources));
}

// ---- CelestialObject ----

std::string MeteorShower::name() const {
    return localizedString(commonName);
}

std::optional<std::string> MeteorShower::basicDescription() const {
    return localizedString("Meteor Shower");
}

Vec2d MeteorShower::screenPoint(const OctreeCamera& camera) {
    return camera.project(camera.eye() + _position);
}

std::vector<std::string> MeteorShower::summaryFieldsFromPosition(const Vec3d&) {
    return {localizedString("Meteor shower"), dates(), zhrString(), speedString()};
}

bool MeteorShower::tableEnabled() {
    if (!activeAt(SkyViewState::currentJulianDate())) return false;
    auto state = SkyViewState::shared();
    return !state || state->isAboveHorizon(_position);
}

bool MeteorShower::visible() const {
    return activeAt(SkyViewState::currentJulianDate());
}

ObjectTableCell MeteorShower::tableCell() {
    ObjectTableCell cell;
    cell.text = localizedString(commonName);
    cell.picture = tableImage();
    auto peak = peakDate();
    cell.subText = peak ? formattedDisplayDate(*peak) : "?";
    cell.enabled = activeAt(SkyViewState::currentJulianDate());
    return cell;
}

float MeteorShower::selectionPriority(const OctreeCamera&) const {
    return activeAt(SkyViewState::currentJulianDate()) ? float(frequency) : 0.0f;
}

ScreenPtr MeteorShower::detailsViewController() {
    return ObjectScreens::detailsScreen("meteorShower", sharedCelestial());
}

ScreenPtr MeteorShower::listViewController() {
    auto sorted = sortedByNextPeak(SkyViewState::currentJulianDate() - 7);
    return ObjectScreens::listScreen("meteorShower",
                                     std::vector<CelestialObjectPtr>(sorted.begin(), sorted.end()));
}

std::optional<std::string> MeteorShower::uniqueId() const {
    return "e" + std::to_string(index);
}

PicturePtr MeteorShower::categoryThumbnail() const {
    return applicationImage(frequency < 30 ? "meteorShowerWeakThumb" : "meteorShowerStrongThumb");
}

// ---- the shower's own ----

bool MeteorShower::activeAt(double julianDate) const {
    return meteorcalendar::isActive(startDay, endDay, julianDate);
}

std::optional<double> MeteorShower::peakDate() const {
    if (peakDay == 0) return std::nullopt;
    return meteorcalendar::displayJulianDate(peakDay);
}

double MeteorShower::startDate() const {
    return meteorcalendar::displayJulianDate(startDay);
}

double MeteorShower::stopDate() const {
    return meteorcalendar::displayJulianDate(endDay);
}

std::string MeteorShower::formattedDisplayDate(double julianDate) {
    static std::mutex lock;
    static std::unique_ptr<DateFormatter> formatter;
    std::lock_guard guard(lock);
    if (!formatter) formatter = DateFormatter::withPattern("MMM d", "", "");
    return formatter->stringFromJulianDate(julianDate);
}

std::string MeteorShower::dates() const {
    auto peak = peakDate();
    if (!peak) return {};
    return formattedDisplayDate(*peak) + " (" + formattedDisplayDate(startDate()) + "-" +
           formattedDisplayDate(stopDate()) + ")";
}

std::string MeteorShower::zhrString() const {
    if (!(frequency > 0)) return "?";
    return fixedDecimalString(0, frequency) + " " + localizedString("meteor") + "/" + localizedString("hour");
}

std::string MeteorShower::speedString() const {
    return DescribeUnits::speed(speed, speedFormatter());
}

std::string MeteorShower::zhrAndSpeed() const {
    return localizedString("ZHR") + ": " + zhrString() + "  " + localizedString("speed") + ": " +
           speedString();
}

std::optional<double> MeteorShower::solarLongitudeAtTime(double julianDate) {
    auto home = homePlanet();
    if (!home) return std::nullopt;
    // The Sun seen from the planet is opposite the planet seen from the Sun.
    Vec3d sun = equatorialToEcliptic() * (home->positionAtTime(julianDate) * -1.0);
    double longitude = std::atan2(sun[1], sun[0]);
    return longitude < 0 ? longitude + 2 * std::numbers::pi : longitude;
}

std::vector<AlertRecord> MeteorShower::appearancesFrom(double from, double to) {
    std::vector<AlertRecord> alerts;
    if (!homePlanet()) return alerts;
    auto longitude = [](double t) { return solarLongitudeAtTime(t).value_or(0.0); };
    const std::string title = localizedString(commonName) + " " + localizedString("Meteor Shower");
    auto timeFormatter =
        DateFormatter::withStyles(DateFormatter::Style::shortStyle, DateFormatter::Style::shortStyle);
    for (double peak : meteorcalendar::yearlyPeaks(solarLongitude, from, to, longitude)) {
        std::string body = fillPlaceholders(localizedString(kPeakBody),
                                            {{"FREQUENCY", largeNumberString(2, frequency)},
                                             {"SPEED", largeNumberString(2, speed / 9.13248720597268e-9)},
                                             {"PEAK_TIME", timeFormatter->stringFromJulianDate(peak)}});
        double notify = meteorcalendar::notificationJulianDate(peak, utcOffsetSeconds(peak));
        alerts.emplace_back(title, "\u2604\uFE0F", title, body, "meteorShowers", dateFromJulianDate(notify),
                            std::nullopt, uniqueId(), std::nullopt);
    }
    return alerts;
}

std::vector<MeteorShowerPtr> MeteorShower::sortedByNextPeak(double julianDate) {
    std::vector<MeteorShowerPtr> sorted = meteorShowers();
    std::stable_sort(sorted.begin(), sorted.end(), [julianDate](const auto& a, const auto& b) {
        return meteorcalendar::nextPeakJulianDate(a->peakDay, julianDate) <
               meteorcalendar::nextPeakJulianDate(b->peakDay, julianDate);
    });
    return sorted;
}

} // namespace orvella
