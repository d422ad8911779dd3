#include "sky/Star.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <regex>

#include "catalog/Cache.h"
#include "catalog/Cursor.h"
#include "catalog/ObjectLookup.h"
#include "catalog/StarDatabase.h"
#include "foundation/DescribeUnits.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/NumberFormatter.h"
#include "platform/NotificationCenter.h"
#include "platform/Styles.h"
#include "platform/Translate.h"
#include "sky/SkyViewState.h"

namespace orvella {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const char* const kLabelPrefix = "starLabel.";

std::mutex gSetupLock;
ObserverToken gLanguageObserver;

std::string colourWord(char first) {
    switch (first) {
    case 'C':
        return localizedString("Carbon");
    case 'W':
        return localizedString("Wolf-Rayet");
    case 'O':
    case 'B':
        return localizedString("Blue");
    case 'A':
    case 'F':
        return localizedString("White");
    case 'G':
        return localizedString("Yellow");
    case 'K':
        return localizedString("Orange");
    case 'M':
        return localizedString("Red");
    default:
        return {};
    }
}

std::string classPhrase(const std::string& luminosityClass) {
    if (luminosityClass == "I") return localizedString("Supergiant Star");
    if (luminosityClass == "II") return localizedString("Bright Giant Star");
    if (luminosityClass == "III") return localizedString("Giant Star");
    if (luminosityClass == "IV") return localizedString("Subgiant Star");
    if (luminosityClass == "V") return localizedString("Main Sequence Star");
    if (luminosityClass == "VI") return localizedString("Subdwarf Star");
    if (luminosityClass == "VII") return localizedString("Dwarf Star");
    return localizedString("Star");
}

const std::regex& spectralPattern() {
    static const std::regex pattern("([OBAFGKM])([0-9.+]+)([IV]*)");
    return pattern;
}

std::string interfaceLanguage2() {
    return Translate::translateLanguage().substr(0, 2);
}

} // namespace

bool StarByIndex::operator()(const StarPtr& a, const StarPtr& b) const {
    return a->index < b->index;
}

Star::Star() : StarRecord(), FixedObject(static_cast<CatalogObject&>(*this)) {}

// ---- identity ----

std::optional<std::string> Star::uniqueId() const {
    return "s" + std::to_string(starIndex());
}

std::string Star::description() const {
    return "<Star " + name() + ">";
}

// ---- the catalogue ----

void Star::catalogueOpened() {
    if (auto db = starDatabase()) db->setFactory([] { return std::make_shared<Star>(); });
    setup();
    setTheSun(getSun());
    setObjectLookup([](const std::string& id) -> std::shared_ptr<AstroObject> {
        return CelestialObject::findByUniqueId(id);
    });
}

void Star::loadStars() {
    setStarCatalogueOpenedHook(&Star::catalogueOpened);
    orvella::loadStars();
}

bool Star::loadStarsFrom(const std::filesystem::path& folder) {
    setStarCatalogueOpenedHook(&Star::catalogueOpened);
    return orvella::loadStarsFrom(folder);
}

void Star::unloadStars() {
    orvella::unloadStars();
    setTheSun(nullptr);
}

void Star::setup() {
    {
        std::lock_guard guard(gSetupLock);
        gLanguageObserver = ObserverToken(NotificationCenter::shared().addObserver(
            Translate::languageDidChange(), [](const std::string&, const Value&) { Star::localize(); }));
    }
    localize();
}

void Star::localize() {
    Cache::shared().releaseObjectsForKeyPrefix(kLabelPrefix);
}

StarPtr Star::getObject(std::int64_t number) {
    auto db = starDatabase();
    if (!db) return nullptr;
    return std::dynamic_pointer_cast<Star>(db->getObject(number));
}

double Star::almanacHorizonAltitudeAtTime(const Location&, double) {
    return index == 0 ? -kHorizonRefraction - kSunSemiDiameter : -kHorizonRefraction;
}

StarPtr Star::getSun() {
    return getObject(0);
}

std::int64_t Star::count() {
    auto db = starDatabase();
    return db ? db->count() : 0;
}

bool Star::lookup(const std::string& sql, const SqlParams& extra,
                  const std::function<void(const Row&)>& each) const {
    return lookupObjectRows(starDatabase().get(), std::int64_t(starIndex()), sql, extra, each, "Star");
}

std::optional<std::string> Star::lookupText(const std::string& sql) const {
    return lookupObjectText(starDatabase().get(), std::int64_t(starIndex()), sql, {}, "Star");
}

// ---- names ----

std::optional<std::string> Star::preferredCommonName() const {
    return lookupText("select common_name from common_names where object_id is ? and preferred_name is 1");
}

std::optional<std::string> Star::localizedName() const {
    std::optional<std::string> name;
    bool found = false;
    bool ok = lookup("select localized_name from localized_names where object_id is ? and language_iso is ?",
                     {Value(interfaceLanguage2())}, [&](const Row& row) {
                         if (!found) name = row.stringAtColumn(0);
                         found = true;
                     });
    if (ok && found) return name;
    return preferredCommonName();
}

std::vector<std::string> Star::commonNames() const {
    std::vector<std::string> names;
    lookup("select common_name from common_names where object_id is ? order by preferred_name desc", {},
           [&](const Row& row) {
               if (auto name = row.stringAtColumn(0)) names.push_back(*name);
           });
    return names;
}

std::optional<std::string> Star::genitive() const {
    return lookupText("select constellation from bayer_flamsteed where object_id is ?");
}

std::optional<std::string> Star::bayerName() const {
    return lookupText("select bayer from bayer_flamsteed where object_id is ?");
}

std::optional<std::string> Star::flamsteedName() const {
    return lookupText("select flamsteed from bayer_flamsteed where object_id is ?");
}

std::optional<std::string> Star::gliese() const {
    auto g = lookupText("select gliese from gliese where object_id is ?");
    if (!g) return std::nullopt;
    return "GJ " + *g;
}

std::optional<std::string> Star::hd() const {
    std::optional<std::string> result;
    bool first = true;
    lookup("select hd from hip_hd where object_id is ?", {}, [&](const Row& row) {
        if (first)
            if (auto n = row.int64AtColumn(0)) result = "HD " + std::to_string(*n);
        first = false;
    });
    return result;
}

std::optional<std::string> Star::hipparcos() const {
    std::optional<std::string> result;
    bool first = true;
    lookup("select hip, hip_comp from hip_hd where object_id is ?", {}, [&](const Row& row) {
        if (first) {
            auto hip = row.int64AtColumn(0);
            if (hip && *hip != 0) result = std::to_string(*hip) + row.stringAtColumn(1).value_or("");
        }
        first = false;
    });
    return result;
}

std::optional<std::string> Star::fullBayer() const {
    auto bayer = bayerName();
    if (!bayer) return std::nullopt;
    return *bayer + " " + genitive().value_or("");
}

std::optional<std::string> Star::fullFlamsteed() const {
    auto flamsteed = flamsteedName();
    if (!flamsteed) return std::nullopt;
    return *flamsteed + " " + genitive().value_or("");
}

std::optional<std::string> Star::fullHipparcos() const {
    auto hip = hipparcos();
    if (!hip) return std::nullopt;
    return "HIP " + *hip;
}

std::vector<std::string> Star::otherCatalogs() const {
    std::vector<std::string> list;
    if (auto g = gliese()) list.push_back(*g);
    if (auto h = hd()) list.push_back(*h);
    return list;
}

std::vector<std::string> Star::names() const {
    std::vector<std::string> list = commonNames();
    if (auto gen = genitive()) {
        if (auto bayer = bayerName()) list.push_back(*bayer + " " + *gen);
        if (auto flamsteed = flamsteedName()) list.push_back(*flamsteed + " " + *gen);
    }
    for (std::string& other : otherCatalogs())
        list.push_back(std::move(other));
    if (auto hip = hipparcos()) list.push_back("HIP " + *hip);
    return list;
}

std::string Star::name() const {
    if (auto localized = localizedName()) return *localized;
    if (auto gen = genitive()) {
        if (auto bayer = bayerName()) return *bayer + " " + *gen;
        if (auto flamsteed = flamsteedName()) return *flamsteed + " " + *gen;
    }
    std::vector<std::string> others = otherCatalogs();
    if (!others.empty()) return others.front();
    if (auto hip = hipparcos()) return "Hipparcos " + *hip;
    return {};
}

std::optional<std::string> Star::otherNames() const {
    std::vector<std::string> list = names();
    if (list.size() < 2) return std::string();
    return joinStrings(std::vector<std::string>(list.begin() + 1, list.end()), ", ");
}

std::string Star::tableSubtext() const {
    std::vector<std::string> parts;
    if (auto b = fullBayer()) parts.push_back(*b);
    if (auto f = fullFlamsteed()) parts.push_back(*f);
    if (auto h = fullHipparcos()) parts.push_back(*h);
    return joinStrings(parts, ", ");
}

std::string Star::detailName() const {
    std::vector<std::string> parts;
    if (auto gen = genitive()) {
        std::vector<std::string> designations;
        if (auto b = bayerName()) designations.push_back(*b);
        if (auto f = flamsteedName()) designations.push_back(*f);
        if (!designations.empty()) parts.push_back(joinStrings(designations, "/") + " " + *gen);
    }
    if (auto h = fullHipparcos()) parts.push_back(*h);
    return joinStrings(parts, ", ");
}

std::optional<std::map<std::string, std::string>> Star::wikilinks() const {
    std::map<std::string, std::string> links;
    lookup("select language_iso, url from wikilinks where object_id is ?", {}, [&](const Row& row) {
        auto language = row.stringAtColumn(0);
        auto url = row.stringAtColumn(1);
        if (language && url) links[*language] = *url;
    });
    return links;
}

double Star::temperature() const {
    double t = kNaN;
    bool first = true;
    lookup("select temperature from objects where object_id is ?", {}, [&](const Row& row) {
        if (first) t = row.doubleAtColumn(0).value_or(kNaN);
        first = false;
    });
    return t;
}

// ---- spectral class ----

std::optional<std::string> Star::luminosityClassRoman() const {
    if (!spectralClass) return std::nullopt;
    std::smatch match;
    if (!std::regex_search(*spectralClass, match, spectralPattern())) return std::string("V");
    return match[3].str();
}

std::optional<std::string> Star::basicDescription() const {
    if (!spectralClass) return std::nullopt;
    std::string colour = spectralClass->empty() ? std::string() : colourWord((*spectralClass)[0]);
    return colour + " " + classPhrase(*luminosityClassRoman());
}

// ---- physical values ----

double Star::zDepth() const {
    return std::isnan(radius_) ? kSolarRadiusLy : 2.0 * double(radius_);
}

double Star::radiusKm() const {
    return distanceIsMeaningful() ? double(radius_) / kKilometreLy : kNaN;
}

double Star::radiusSolarRadii() const {
    return distanceIsMeaningful() ? double(radius_) / kSolarRadiusLy : kNaN;
}

double Star::meanRadius() const {
    return distanceIsMeaningful() ? double(radius_) : kNaN;
}

double Star::maxRadius() const {
    return meanRadius();
}

double Star::absoluteMagnitude() const {
    return distanceIsMeaningful() ? FixedObject::absoluteMagnitude() : kNaN;
}

double Star::apparentMagnitudeFrom(const Vec3d& observer) const {
    if (distanceIsMeaningful()) return FixedObject::apparentMagnitudeFrom(observer);
    return -2.5 * std::log10(apparentLuminosity());
}

double Star::apparentMagnitudeAtTime(const Vec3d& observer, double) const {
    return apparentMagnitudeFrom(observer);
}

float Star::selectionPriority(const OctreeCamera& camera) const {
    return float(luminosityAt1LightYear() / (camera.eye() - _position()).lengthSquared());
}

// ---- presentation ----

std::string Star::apparentDimensionsString() const {
    double d = (SkyViewState::currentCameraPosition() - _position()).length();
    return angleString(2 * std::asin(double(radius_) / d), 3).value_or("");
}

namespace {
// A star without a radius is pictured from the viewpoint as a small field of the sky view shows it: 2
// degrees across, narrow enough that a brighter star a few degrees off (lambda Sgr beside mu Sgr) or the
// Sun stays out; stars down to 5.5 magnitudes below its own, which draws it as a full ball among the
// points of its fainter neighbours; and its ball grown with the picture, as large against a picture of
// any size as against a list's thumbnail of 96 points.
constexpr double kPointPictureField = 0.03490658503988659;
constexpr double kPointPictureMagnitudeRange = 5.5;
constexpr double kThumbnailPoints = 96;
} // namespace

PicturePtr Star::renderImage(bool moveCloser, const Vec2d& sizeInPoints, const Vec3d& viewpoint,
                             const Vec3d& up, double t) {
    // Brought to a fixed distance instead, a star without a meaningful distance would be drawn hundreds
    // of magnitudes brighter than it is, among the stars seen from its own placeholder place.
    const double r = radius_;
    const bool sized = std::isfinite(r) && r > 0 && r < double(std::numeric_limits<float>::max());
    if (sized || !moveCloser) return CelestialObject::renderImage(moveCloser, sizeInPoints, viewpoint, up, t);
    const Vec3d target = positionAtTime(t);
    const Vec3d away = pictureDirection(viewpoint - target, up);
    Vec3d eye = viewpoint;
    if (!((eye - target).length() > 0) || !std::isfinite((eye - target).length()))
        eye = target + away * kFallbackPictureDistance;
    const double shorter = std::min(sizeInPoints[0], sizeInPoints[1]);
    const double scale = std::isfinite(shorter) ? std::max(shorter / kThumbnailPoints, 1.0) : 1.0;
    return renderPictureFrom(eye, target, up, sizeInPoints, kPointPictureField, t,
                             kPointPictureMagnitudeRange, starIndex(), scale);
}

std::vector<std::string> Star::summaryFieldsFromPosition(const Vec3d& p) {
    std::vector<std::string> lines;
    lines.push_back(detailName());
    std::string classText;
    if (spectralClass) classText = "    " + localizedString("Class") + ": " + *spectralClass;
    if (distanceIsMeaningful()) {
        lines.push_back("m = " + signedMagnitudeString(apparentMagnitudeFrom(p)) +
                        "  M = " + signedMagnitudeString(absoluteMagnitude()));
        lines.push_back(localizedString("Distance") + ": " +
                        DescribeUnits::distance((_position() - p).length(), 4) + classText);
    } else {
        lines.push_back("m = " + signedMagnitudeString(-2.5 * std::log10(apparentLuminosity())));
        lines.push_back(classText);
    }
    lines.push_back(raDecString(_position() - p));
    return lines;
}

ObjectTableCell Star::tableCell() {
    ObjectTableCell cell;
    cell.text = name();
    cell.subText = tableSubtext();
    cell.picture = tableImage();
    auto state = SkyViewState::shared();
    cell.enabled = !state || state->isAboveHorizon(_position());
    return cell;
}

ScreenPtr Star::detailsViewController() {
    return ObjectScreens::detailsScreen("star", sharedCelestial());
}

ScreenPtr Star::listViewController() {
    std::vector<CelestialObjectPtr> objects;
    for (const StarPtr& star : sample())
        objects.push_back(star);
    return ObjectScreens::listScreen("star", objects);
}

// ---- sky label ----

std::optional<AttributedString> Star::label() const {
    if (auto n = localizedName()) return AttributedString(*n, Styles::starLabelStyle());
    if (auto b = bayerName()) return AttributedString(*b, Styles::greekLabelStyle());
    if (auto f = flamsteedName()) return AttributedString(*f, Styles::greekLabelStyle());
    std::vector<std::string> others = otherCatalogs();
    if (!others.empty()) return AttributedString(localizedString(others.front()), Styles::starLabelStyle());
    return std::nullopt;
}

std::optional<AttributedString> Star::cachedLabel() const {
    std::any value =
        Cache::shared().objectForKey(CacheKey(kLabelPrefix + std::to_string(starIndex())), [this] {
            auto made = label();
            return made ? std::any(*made) : std::any();
        });
    if (const auto* text = std::any_cast<AttributedString>(&value)) return *text;
    return std::nullopt;
}

} // namespace orvella
