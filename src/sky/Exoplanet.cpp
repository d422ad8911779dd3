#include "sky/Exoplanet.h"

#include <cctype>
#include <charconv>
#include <limits>

#include "catalog/feeds/ExoplanetDownloader.h"
#include "foundation/Localization.h"
#include "sky/AppImage.h"

namespace orvella {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::mutex gArrayLock;
std::vector<ExoplanetPtr> gArray;

// A decimal number written as text, parsed whole: no blanks, no trailing characters. NaN otherwise.
double strictNumber(const Value* value) {
    if (!value || !value->isString()) return kNaN;
    std::string text = *value->asString();
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    if (begin == end || *begin == '+' || *begin == ' ') return kNaN;
    double x = 0;
    auto [ptr, ec] = std::from_chars(begin, end, x);
    if (ec != std::errc() || ptr != end) return kNaN;
    return x;
}

std::string textOr(const Value& d, const char* key) {
    const Value* v = d.find(key);
    return v && v->isString() ? *v->asString() : std::string();
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool isReserved(unsigned char c) {
    static const std::string reserved = ":/?#[]@!$&'()*+,;=";
    return reserved.find(char(c)) != std::string::npos;
}

void appendEscape(std::string& out, unsigned char c) {
    static const char* hex = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

} // namespace

// ---- construction ----

ExoplanetPtr Exoplanet::initWithDictionary(const Value& d) {
    const Value* name = d.find("name");
    const Value* position = d.find("position");
    if (!name || !name->isString() || !position || !position->list() || position->list()->size() < 3)
        return nullptr;
    Vec3d p;
    for (int i = 0; i < 3; ++i) {
        auto x = (*position->list())[std::size_t(i)].asNumber();
        if (!x) return nullptr;
        p[i] = *x;
    }
    auto e = std::make_shared<Exoplanet>();
    e->commonName = *name->asString();
    e->set_position(p);
    if (const Value* v = d.find("properName"); v && v->isString()) e->properName = *v->asString();
    e->detectionMethod = textOr(d, "detectionMethod");
    e->discoveryDate = textOr(d, "discoveryDate");
    e->exoplanetDataExplorerLink = textOr(d, "exoplanetDataExplorerLink");
    e->exoplanetEncyclopediaLink = textOr(d, "exoplanetEncyclopediaLink");
    e->eccentricity = strictNumber(d.find("eccentricity"));
    e->inclination_deg = strictNumber(d.find("inclination_deg"));
    e->mass_m_J = strictNumber(d.find("mass_m_J"));
    e->msini_m_J = strictNumber(d.find("msini_m_J"));
    e->orbitalPeriod_d = strictNumber(d.find("orbitalPeriod_d"));
    e->periastronTime_JD = strictNumber(d.find("periastronTime_JD"));
    e->radius_r_J = strictNumber(d.find("radius_r_J"));
    e->semiMajorAxis_au = strictNumber(d.find("semiMajorAxis_au"));
    e->temperature = strictNumber(d.find("temperature"));
    if (const Value* v = d.find("distanceKnown"); v && v->isBool()) e->distanceKnown = *v->asBool();
    return e;
}

ExoplanetPtr Exoplanet::fromRecord(const ExoplanetRecord& r) {
    auto e = std::make_shared<Exoplanet>();
    e->set_position(r.position);
    e->distanceKnown = r.distanceKnown;
    e->mass_m_J = r.mass_m_J;
    e->radius_r_J = r.radius_r_J;
    e->orbitalPeriod_d = r.orbitalPeriod_d;
    e->semiMajorAxis_au = r.semiMajorAxis_au;
    e->eccentricity = r.eccentricity;
    e->inclination_deg = r.inclination_deg;
    e->detectionMethod = r.detectionMethod;
    e->periastronTime_JD = r.periastronTime_JD;
    e->commonName = r.commonName;
    e->discoveryDate = r.discoveryDate;
    e->msini_m_J = r.msini_m_J;
    e->temperature = r.temperature;
    e->properName = r.properName;
    e->exoplanetEncyclopediaLink = r.exoplanetEncyclopediaLink.empty()
                                       ? encyclopediaLinkForName(r.commonName)
                                       : secureLink(r.exoplanetEncyclopediaLink);
    e->exoplanetDataExplorerLink = r.exoplanetDataExplorerLink.empty()
                                       ? archiveLinkForName(r.commonName)
                                       : secureLink(r.exoplanetDataExplorerLink);
    return e;
}

// ---- the list ----

std::vector<ExoplanetPtr> Exoplanet::array() {
    std::lock_guard guard(gArrayLock);
    return gArray;
}

void Exoplanet::setArray(std::vector<ExoplanetPtr> exoplanets) {
    std::lock_guard guard(gArrayLock);
    gArray = std::move(exoplanets);
}

void Exoplanet::loadExoplanets() {
    if (!dynamic_cast<ExoplanetFeedModel*>(&FeedObjectModel::shared()))
        FeedObjectModel::setShared(std::make_shared<ExoplanetFeedModel>(nullptr));
    ExoplanetDownloader& feed = ExoplanetDownloader::shared();
    // A feed made before the hand-off was installed delivered its rows elsewhere: read them again.
    if (array().empty() && !feed.useDocumentsData()) feed.useBundleData();
}

// ---- CelestialObject ----

std::vector<std::string> Exoplanet::names() const {
    if (properName) return {*properName, commonName};
    return {commonName};
}

std::vector<std::string> Exoplanet::summaryFieldsFromPosition(const Vec3d&) {
    return {localizedString("Exoplanet"), "", "", ""};
}

ScreenPtr Exoplanet::detailsViewController() {
    return ObjectScreens::detailsScreen("exoplanet", sharedCelestial());
}

ScreenPtr Exoplanet::listViewController() {
    auto all = array();
    return ObjectScreens::listScreen("exoplanet", std::vector<CelestialObjectPtr>(all.begin(), all.end()));
}

PicturePtr Exoplanet::categoryThumbnail() const {
    return applicationImage("exoplanet");
}

// ---- page links ----

std::string Exoplanet::percentEncoded(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (isUnreserved(c))
            out += char(c);
        else
            appendEscape(out, c);
    }
    return out;
}

std::string Exoplanet::secureLink(const std::string& address) {
    std::string rest = address;
    if (rest.rfind("http://", 0) == 0)
        rest = rest.substr(7);
    else if (rest.rfind("https://", 0) == 0)
        rest = rest.substr(8);
    std::string out = "https://";
    for (std::size_t i = 0; i < rest.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(rest[i]);
        bool escape = c == '%' && i + 2 < rest.size() &&
                      std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
                      std::isxdigit(static_cast<unsigned char>(rest[i + 2]));
        if (isUnreserved(c) || isReserved(c) || escape)
            out += char(c);
        else
            appendEscape(out, c);
    }
    return out;
}

std::string Exoplanet::encyclopediaLinkForName(const std::string& name) {
    // The encyclopedia names its pages by the planet's name in lower case with "_" for blanks.
    std::string slug;
    for (unsigned char c : name)
        slug += c == ' ' ? '_' : char(std::tolower(c));
    return "https://exoplanet.eu/catalog/" + percentEncoded(slug) + "/";
}

std::string Exoplanet::archiveLinkForName(const std::string& name) {
    return "https://exoplanetarchive.ipac.caltech.edu/overview/" + percentEncoded(name);
}

// ---- the feed hand-off ----

ExoplanetFeedModel::ExoplanetFeedModel(std::shared_ptr<FeedObjectModel> movingObjects)
    : movingObjects_(movingObjects ? std::move(movingObjects) : std::make_shared<RecordFeedModel>()) {}

FeedObjectList ExoplanetFeedModel::movingObjectsFromFile(const AsteroidsFile& file) {
    return movingObjects_->movingObjectsFromFile(file);
}

FeedObjectList ExoplanetFeedModel::movingObjectsFromData(const std::string& bytes) {
    return movingObjects_->movingObjectsFromData(bytes);
}

std::optional<RecordFault> ExoplanetFeedModel::recordFault(const Value& record, MovingObjectKind kind,
                                                           const std::set<std::string>& earlierIds) const {
    return movingObjects_->recordFault(record, kind, earlierIds);
}

std::optional<std::string> ExoplanetFeedModel::builtInBodyName(const std::string& id,
                                                               MovingObjectKind kind) const {
    return movingObjects_->builtInBodyName(id, kind);
}

std::vector<std::string> ExoplanetFeedModel::neededBodies(MovingObjectKind kind) const {
    return movingObjects_->neededBodies(kind);
}

std::optional<Value> ExoplanetFeedModel::neededBodyRecord(const std::string& id) const {
    return movingObjects_->neededBodyRecord(id);
}

void ExoplanetFeedModel::replaceMovingObjects(MovingObjectKind kind, FeedObjectList objects) {
    movingObjects_->replaceMovingObjects(kind, std::move(objects));
}

namespace {
struct MadeExoplanets : FeedExoplanets {
    std::vector<ExoplanetPtr> list;
};
} // namespace

void ExoplanetFeedModel::replaceExoplanets(std::vector<ExoplanetRecord> exoplanets) {
    replaceMadeExoplanets(exoplanetsFromRecords(std::move(exoplanets)));
}

std::shared_ptr<FeedExoplanets>
ExoplanetFeedModel::exoplanetsFromRecords(std::vector<ExoplanetRecord> exoplanets) {
    auto made = std::make_shared<MadeExoplanets>();
    made->list.reserve(exoplanets.size());
    for (const ExoplanetRecord& record : exoplanets)
        made->list.push_back(Exoplanet::fromRecord(record));
    return made;
}

void ExoplanetFeedModel::replaceMadeExoplanets(std::shared_ptr<FeedExoplanets> made) {
    // Rows another model kept are made here; anything else is not this model's, and the list stays.
    if (auto* rows = dynamic_cast<RecordExoplanets*>(made.get()))
        made = exoplanetsFromRecords(std::move(rows->records));
    if (auto* objects = dynamic_cast<MadeExoplanets*>(made.get()))
        Exoplanet::setArray(std::move(objects->list));
}

} // namespace orvella
