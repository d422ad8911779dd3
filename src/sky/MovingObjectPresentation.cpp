// How a moving object shows itself: names, kind, summary lines, search strings, screens, the Moon's
// phases and the satellite fields.
#include <cmath>
#include <cstdio>

#include "astro/FullMoonNames.h"
#include "catalog/feeds/FeedRecordChecks.h"
#include "foundation/Bundle.h"
#include "foundation/Calendar.h"
#include "foundation/DescribeUnits.h"
#include "foundation/Formatting.h"
#include "foundation/Locale.h"
#include "foundation/Localization.h"
#include "foundation/Time.h"
#include "sky/MovingObject.h"
#include "sky/SkyViewState.h"

namespace orvella {

namespace {

// Puts the separator only between neighbours, so an empty list gives an empty string and a single
// part comes back unchanged.
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? separator : "") + parts[i];
    return out;
}

// Julian date of noon of a Gregorian calendar day (Meeus, Astronomical Algorithms, 7.1).
double julianDateOfNoon(std::int64_t year, std::int64_t month, std::int64_t day) {
    // January and February count as months 13 and 14 of the year before, so the leap day falls at
    // the end of the counted year; 18 Feb 1930 is worked as month 14 of 1929.
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    const double a = std::floor(double(year) / 100);
    // The Gregorian correction: for 1929, a = 19 and b = 2 − 19 + 4 = −13.
    const double b = 2 - a + std::floor(a / 4);
    // The formula gives the Julian date of 0h, and the +0.5 moves it to noon. For 1 Jan 2001
    // (month 13 of 2000): 2453019 + 428 + 1 − 13 − 1524 = 2451911.
    return std::floor(365.25 * double(year + 4716)) + std::floor(30.6001 * double(month + 1)) + double(day) +
           b - 1524.5 + 0.5;
}

} // namespace

// Nothing is de-duplicated: the index, name and systematic name always come first, then the NORAD
// number, designations, alternate names and COSPAR spellings when present.
std::vector<std::string> MovingObject::stringsToSearch() const {
    std::vector<std::string> out = {std::to_string(index()), name(), systematicName};
    if (data && data->norad) out.push_back(std::to_string(*data->norad));
    for (const auto& d : designations())
        out.push_back(d);
    if (alternateNames) out.insert(out.end(), alternateNames->begin(), alternateNames->end());
    if (auto c = cospar()) {
        // Found in either spelling, whichever the record has: "1998-067A" and "98067A".
        out.push_back(*c);
        for (std::string& spelling : cosparSpellings(*c))
            if (spelling != *c) out.push_back(std::move(spelling));
    }
    return out;
}

std::string MovingObject::summaryBoxTitle() const {
    // With no systematic name, the title is the name alone, with no empty parentheses.
    return systematicName.empty() ? name() : name() + " (" + systematicName + ")";
}

std::optional<std::string> MovingObject::otherNames() const {
    // Never gives nullopt. Without alternate names it is the systematic name alone, even when
    // empty. Otherwise the alternate names come first, then the systematic name, joined by commas
    // without spaces.
    if (!alternateNames) return systematicName;
    std::vector<std::string> all = *alternateNames;
    all.push_back(systematicName);
    return joined(all, ",");
}

std::optional<std::string> MovingObject::basicDescription() const {
    static const std::pair<const char*, const char*> kinds[] = {{"comet", "Comet"},
                                                                {"minorPlanet", "Planetoid"},
                                                                {"planet", "Planet"},
                                                                {"moon", "Moon"},
                                                                {"satellite", "Satellite"}};
    // The first keyword in the table that the object has decides, so one tagged both comet and
    // planet reads as a comet.
    for (const auto& [keyword, key] : kinds)
        if (hasKeyword(keyword)) return localizedString(key);
    return std::nullopt;
}

std::string MovingObject::magnitudeSummaryLine(const Vec3d& observer) {
    const double t = SkyViewState::currentJulianDate();
    // Stores the luminosity on the object as a side effect, and the magnitude below is −2.5·log10
    // of it.
    luminosity = _brightnessCalculator ? _brightnessCalculator->brightness(*this, observer, t) : 0;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "m = %6.2f    H = %6.2f", -2.5 * std::log10(luminosity),
                  absoluteMagnitude());
    return buffer;
}

std::vector<std::string> MovingObject::summaryFieldsFromPosition(const Vec3d& camera) {
    // Satellites take their own set of lines in place of coordinates.
    if (hasKeyword("satellite")) return satelliteSummaryFields(camera);
    // The direction from the camera: right ascension from atan2(y, x), declination from atan2(z,
    // length in the xy-plane).
    const Vec3d v = positionAtTime(SkyViewState::currentJulianDate()) - camera;
    return {basicDescription().value_or("?"),
            raString(std::atan2(v.y(), v.x())) + "   " +
                decString(std::atan2(v.z(), std::sqrt(v.x() * v.x() + v.y() * v.y()))),
            magnitudeSummaryLine(camera),
            localizedString("Distance") + ": " + DescribeUnits::distance(v.length())};
}

std::vector<std::string> MovingObject::satelliteSummaryFields(const Vec3d& camera) {
    const double T = SkyViewState::currentJulianDate();
    std::vector<std::string> lines;
    // Lines in order: nations if known, disciplines (always, possibly an empty line), eclipsed or
    // brightness, distance, and the crew count only when there is crew.
    if (auto n = nations()) lines.push_back(joined(localizedStrings(*n), ", "));
    lines.push_back(joined(localizedStrings(disciplines()), ", "));
    if (eclipserInfoAtTime(T)) {
        lines.push_back(localizedString("Eclipsed"));
    } else {
        const double m = apparentMagnitudeAtTime(camera, T);
        lines.push_back(localizedString("Brightness") + ": " + signedMagnitudeString(m));
    }
    lines.push_back(localizedString("Distance") + ": " +
                    DescribeUnits::distance((_position - camera).length()));
    if (!crew().empty()) lines.push_back(localizedString("Crew") + ": " + std::to_string(crew().size()));
    return lines;
}

std::optional<std::string> MovingObject::discoveryDateString() const {
    if (!discoveryDateComponents) return std::nullopt;
    const auto& c = *discoveryDateComponents;
    // Gives no string when no field is known, or when a given month or day lies outside its range.
    if (!c.year && !c.month && !c.day) return std::nullopt;
    if ((c.month && (*c.month < 1 || *c.month > 12)) || (c.day && (*c.day < 1 || *c.day > 31)))
        return std::nullopt;
    // The fields that are known, in the order and with the punctuation of the user's locale
    // ("Feb 18, 1930" in the United States, "18 Feb 1930" in Britain, "18. Feb. 1930" in Germany).
    std::string dateTemplate;
    // Only the known fields enter the template; the formatter picks their order and punctuation.
    if (c.year) dateTemplate += "yyyy";
    if (c.month) dateTemplate += "MMM";
    if (c.day) dateTemplate += "d";
    // Missing fields are filled with 2001, 1 and 1 only to make a valid date; they are not in the
    // template, so they never show. Noon formatted in UTC keeps the day from shifting.
    const double jd = julianDateOfNoon(c.year.value_or(2001), c.month.value_or(1), c.day.value_or(1));
    return templateDateFormatter(dateTemplate, currentLocaleIdentifier(), "UTC")
        ->string(dateFromJulianDate(jd));
}

double MovingObject::pivotDistance() const {
    const double r = maxRadius();
    // Eight times the largest radius when radii are known and positive, otherwise a fixed
    // distance.
    return _radii && r > 0 ? 8 * r : 2.2273967175233917e-9;
}

float MovingObject::selectionPriority(const OctreeCamera& camera) const {
    const double m = apparentMagnitudeAtTime(camera.eye(), SkyViewState::currentJulianDate());
    // Brightness relative to magnitude 3: m = 3 gives 1, and m = 0.5 gives 10^((0.5 − 3)/−2.5) =
    // 10.
    return float(std::pow(10.0, (m - 3) / -2.5));
}

PicturePtr MovingObject::categoryThumbnail() const {
    std::string name;
    // An object's own thumbnail name wins; comets without one fall back to the generic comet
    // image, and every other object gets no picture.
    if (auto thumbnail = thumbnailImageName())
        name = *thumbnail;
    else if (hasKeyword("comet"))
        name = "cometThumb";
    else
        return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->name = name;
    // PNG is tried before JPG; if neither resource exists, the picture keeps its name but has no
    // path.
    for (const char* type : {"png", "jpg"})
        if (auto path = bundleResource("images/" + name, type)) {
            picture->path = path->string();
            break;
        }
    return picture;
}

ScreenPtr MovingObject::detailsViewController() {
    return ObjectScreens::detailsScreen(hasKeyword("satellite") ? "satellite" : "movingObject",
                                        sharedCelestial());
}

ScreenPtr MovingObject::listViewController() {
    // Moons have no entry, so a moon gets no list screen; otherwise the screen is given a copy of
    // the whole list of the first matching kind.
    static const std::pair<const char*, MovingObjectList& (*)()> kinds[] = {
        {"comet", &MovingObject::comets},
        {"minorPlanet", &MovingObject::asteroids},
        {"planet", &MovingObject::planets},
        {"satellite", &MovingObject::satellites}};
    for (const auto& [keyword, list] : kinds)
        if (hasKeyword(keyword)) {
            const auto& objects = list();
            return ObjectScreens::listScreen(keyword,
                                             std::vector<CelestialObjectPtr>(objects.begin(), objects.end()));
        }
    return nullptr;
}

std::string MovingObject::phaseNameAtTime(double t) {
    // The elongation is wrapped into [0, 2π) before naming the phase; this needs a home planet,
    // since it is dereferenced.
    const double e = flooredModulo(solarElongationFromObject(*homePlanet(), t), 2 * M_PI);
    std::string name = phaseNameForElongation(e);
    const double degrees = e * 180 / M_PI;
    // Within 12° of opposition (168° to 192°), the traditional full-moon name for that date is
    // appended when one exists.
    if (degrees >= 168 && degrees < 192)
        if (auto full = fullMoonNames().nameForDate(dateFromJulianDate(t))) name += " (" + full->name + ")";
    return name;
}

double MovingObject::ageAtTime(double t) {
    auto home = homePlanet();
    // The lambda holds its own reference to the home planet for the length of the search.
    auto elongation = [this, home](double tau) { return solarElongationFromObject(*home, tau); };
    // The elongation turned into days (a mean lunation) puts the last new moon within a day or so of its
    // moment; the Moon's true motion then finds the new moon nearest that guess, and the age is the time
    // since it. The nearest new moon to a guess made just before one is a lunation late: step back.
    double newMoon = principalPhaseNearest(elongation, t - moonAgeForElongation(elongation(t))).t;
    if (newMoon > t) newMoon = principalPhaseNearest(elongation, newMoon - kSynodicMonth).t;
    // Both times are Julian dates, so the age is in days since the last new moon.
    return t - newMoon;
}

PrincipalPhase MovingObject::phaseNearestToTime(double t) {
    auto home = homePlanet();
    // The nearest principal phase of any kind, before or after t.
    return principalPhaseNearest([this, home](double tau) { return solarElongationFromObject(*home, tau); },
                                 t);
}

// ---- satellites ----

std::optional<std::vector<std::string>> MovingObject::nations() const {
    // Like each accessor below, gives nothing or an empty value when the object has no data record
    // or the field is absent.
    return data ? data->countries : std::nullopt;
}
std::vector<std::string> MovingObject::designations() const {
    return data && data->designations ? *data->designations : std::vector<std::string>();
}
std::vector<std::string> MovingObject::disciplines() const {
    return data && data->disciplines ? *data->disciplines : std::vector<std::string>();
}
std::vector<std::string> MovingObject::crew() const {
    return data && data->crew ? *data->crew : std::vector<std::string>();
}
std::optional<Date> MovingObject::launchDate() const {
    if (!data || !data->launchDate) return std::nullopt;
    // Parsed with the fixed yyyy-MM-dd pattern, whatever the user's locale.
    return launchDateFormatter().parse(*data->launchDate);
}
std::string MovingObject::launchSite() const {
    // An empty string stands for both a missing record and a missing field.
    return data ? data->launchSite.value_or("") : "";
}
std::string MovingObject::launchVehicle() const {
    return data ? data->launchVehicle.value_or("") : "";
}
std::optional<std::string> MovingObject::satelliteDescription() const {
    return data ? data->description : std::nullopt;
}
std::optional<std::string> MovingObject::cospar() const {
    return data ? data->cospar : std::nullopt;
}

const DateFormatter& MovingObject::launchDateFormatter() {
    // Built once and shared by every call; the en_US locale keeps the numeric pattern the same for
    // every user.
    static const auto formatter = DateFormatter::withPattern("yyyy-MM-dd", "en_US", "");
    return *formatter;
}

} // namespace orvella
