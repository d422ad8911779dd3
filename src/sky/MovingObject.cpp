/*
 * Builds sky bodies from decoded records and answers where they are, how bright and large they
 * look, and when they can be seen. fromCodable resolves the parent body first, wraps the precise
 * orbit in a spline and attaches brightness, rotation and model. wholeObject adds checks that the
 * orbit yields a position at its epoch and at sample dates, and reports why a record was rejected.
 * A position is the parent's position plus the orbit's offset scaled from AU to light-years, so
 * updateToTime brings the parent up to date before the body. Eclipse lookups read the eclipser id
 * lists that addEclipsePairsWithEclipserIds fills for a body and, when the body is large enough,
 * for its parent.
 */
#include "sky/MovingObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "astro/BrightnessDecodable.h"
#include "astro/Location.h"
#include "astro/OrbitKepler.h"
#include "astro/OrbitSpline.h"
#include "foundation/Logger.h"
#include "foundation/Solve.h"
#include "platform/AppInfo.h"
#include "sky/SkyViewState.h"
#include "sky/Star.h"

namespace orvella {

namespace {

constexpr double kHalfDegree = 0.008726646259971648;
constexpr double kShadowingRadius = 1.0570008340246156e-11; // 100 km in light-years

// Yields the largest of the three radii, or 0 when the radii are unknown. It serves both as a size
// test and as the radius of a body in the shadow test.
double largest(const std::optional<Vec3d>& v) {
    if (!v) return 0;
    return std::max({v->x(), v->y(), v->z()});
}

// Prefers the Sun from the star list and falls back to theSun() cast to a celestial object; the
// result is null if neither gives one.
std::shared_ptr<CelestialObject> theSunObject() {
    if (auto sun = Star::getSun()) return sun;
    return std::dynamic_pointer_cast<CelestialObject>(theSun());
}

// The tilt and spin of a rotation model at t, as a 4x4 matrix.
Mat4d meridianMatrix(const Rotator& rotator, double t) {
    // The tilt is applied after the spin, so a body-fixed vector is spun first, then tilted. Only
    // the upper-left 3x3 block is copied; the other entries keep the values Mat4d starts with.
    const Mat3d m = rotator.tiltMatrixAtTime(t) * rotator.spinMatrixAtTime(t);
    Mat4d out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.at(r, c) = m(r, c);
    return out;
}

} // namespace

// ---- construction ----

MovingObjectPtr MovingObject::fromCodable(const MovingObjectCodable& record) {
    // The fault text is filled but not passed on, and only records that have names are logged.
    std::string fault;
    MovingObjectPtr o = fromCodable(record, &fault);
    if (!o && record.names) ORV_LOG_ERROR(std::string("Couldn't load orbit"));
    return o;
}

MovingObjectPtr MovingObject::fromCodable(const MovingObjectCodable& record, std::string* fault,
                                          bool pairEclipses, const EarlierBodies& earlier) {
    // Record data is copied in before any check, so shape and model are built even for a record
    // that later fails for lack of names or orbit.
    auto o = std::make_shared<MovingObject>();
    o->data = record.data;
    if (record.data.radii) {
        const auto& r = *record.data.radii;
        // Radii arrive in km and are stored in light-years. Fewer than three values give a zero
        // size, which still counts as present.
        o->_radii = r.size() >= 3 ? Vec3d(r[0], r[1], r[2]) * kLightYearsPerKm : Vec3d(0, 0, 0);
    }
    // A diagonal matrix of the radii; it stays all zero when no radii were given.
    Mat3d shape = Mat3d::zero();
    if (o->_radii) {
        shape(0, 0) = o->_radii->x();
        shape(1, 1) = o->_radii->y();
        shape(2, 2) = o->_radii->z();
    }
    o->_shapeMatrix = shape;

    if (record.metalModel) {
        o->metalModel = MetalModel::make(*record.metalModel);
    } else if (largest(o->_radii) > 0) {
        // Without a model of its own a body of known size is drawn as a plain spheroid of that size. One
        // of unknown size (most asteroids, the comets of the feed) has nothing to draw but its point: a
        // spheroid of no size would frame its pictures around nothing.
        MetalModelCodable spheroid;
        spheroid.type = MetalModelCodable::ModelType::spheroid;
        const Vec3d r = o->_radii.value_or(Vec3d(0, 0, 0)) / kLightYearsPerKm;
        spheroid.radii = std::vector<double>{r.x(), r.y(), r.z()};
        spheroid.baseMap = "mercuryBase";
        spheroid.normalMap = "mercuryNormal";
        o->metalModel = MetalModel::make(spheroid);
    }

    if (!record.names) {
        *fault = "the record has no names";
        return nullptr;
    }
    o->names = record.names->common;
    o->alternateNames = record.names->alternate;
    o->id = record.names->uniqueId;
    o->systematicName = record.names->systematic.value_or("");
    if (record.keywords)
        o->keywords = std::set<std::string>(record.keywords->begin(), record.keywords->end());

    if (!record.orbit) {
        *fault = "the record has no orbit";
        return nullptr;
    }
    // The parent first: a body placed around anything else than the body its record names would be drawn,
    // searched for and computed with in the wrong place. Only bodies that stay while this one lives can be
    // named: those of the whole run, or an earlier record of the same list, which is replaced with it.
    std::shared_ptr<CelestialObject> parent;
    if (const std::optional<std::string>& parentId = record.orbit->parentId) {
        // A built-in body takes precedence over an earlier record of the same list with the same
        // id.
        parent = builtInParent(*parentId);
        if (!parent && earlier) parent = earlier(*parentId);
        if (!parent) {
            *fault = "the orbit's parent \"" + *parentId + "\" is not a known body";
            return nullptr;
        }
    } else if (record.orbit->className == OrbitCodable::ClassName::sgp4) {
        // An element set places its satellite around the Earth.
        parent = homePlanet();
        if (!parent) {
            *fault = "an element set without the home planet loaded";
            return nullptr;
        }
    } else {
        // With no parent named and no element set, the body orbits the Sun. If no Sun object is
        // found, the body has no parent and no illuminator.
        parent = theSunObject();
    }

    std::string orbitFault;
    std::shared_ptr<Orbit> precise = makeOrbit(*record.orbit, &orbitFault);
    if (!precise) {
        *fault = orbitFault.empty() ? std::string("the orbit cannot be made") : orbitFault;
        return nullptr;
    }
    // The spline wraps the precise orbit; wholeObject reaches the precise one again through
    // orbit->precise().
    o->orbit = OrbitSpline::forMovingObject(precise);
    o->parent = parent;
    // The body is lit by whatever lights its parent.
    if (parent) o->_illuminator = parent->illuminator();

    o->_brightnessCalculator = makeBrightnessCalculator(record.brightness);
    o->_rotator = makeRotator(record.rotator);
    o->discoverers = record.data.discoverers.value_or(std::vector<std::string>());
    o->discoveryDateComponents = record.data.discoveryDateComponents;
    o->classification = record.classification;

    if (record.color) {
        const auto& c = *record.color;
        // An explicit colour takes precedence over one derived from the B-V index; fewer than
        // three components give white.
        o->color = c.size() >= 3 ? Vec3f(float(c[0]), float(c[1]), float(c[2])) : Vec3f(1.0f, 1.0f, 1.0f);
    } else if (record.data.bv) {
        o->color = colorFromBV(float(*record.data.bv));
    }
    o->_wikilinks = record.wikilinks;
    // wholeObject passes false here, so the bodies it builds get no eclipse pairs.
    if (pairEclipses) o->addEclipsePairsWithEclipserIds(record.eclipsers);

    // Satellite is tested first, so a body with both keywords gets the satellite bonuses.
    if (o->hasKeyword("satellite")) {
        o->modelRenderingMagnitudeBonus = 0;
        o->labelRenderingMagnitudeBonus = 3;
    } else if (o->hasKeyword("comet")) {
        o->modelRenderingMagnitudeBonus = -4;
        o->labelRenderingMagnitudeBonus = -4;
    }
    return o;
}

MovingObject::MadeObject MovingObject::wholeObject(const MovingObjectCodable& record,
                                                   const EarlierBodies& earlier) {
    MadeObject made;
    // Every failure clears the object, so a failed MadeObject carries a reason and no object.
    auto fail = [&](Unmade why, std::string fault) {
        made.object = nullptr;
        made.unmade = why;
        made.fault = std::move(fault);
        return made;
    };
    // The cheap checks come first (impossible values, then names, then an identifier), before any
    // orbit is built.
    if (auto fault = recordFault(record)) return fail(Unmade::impossibleValues, *fault);
    if (!record.names) return fail(Unmade::noNames, "the record has no names");
    if (record.names->uniqueId.empty()) return fail(Unmade::noNames, "the record has no identifier");
    std::string fault;
    // An exception from building becomes the fault text and is reported as noOrbit, like any other
    // build failure.
    try {
        made.object = fromCodable(record, &fault, false, earlier);
    } catch (const std::exception& e) {
        fault = e.what();
    }
    if (!made.object) return fail(Unmade::noOrbit, fault);
    // Where the object is drawn, searched for and computed with: each date must give it a place.
    const Orbit& precise = made.object->orbit->precise();
    // A Kepler orbit is tested by whether its equation solves; any other orbit by whether the
    // position it returns counts as present.
    const auto* kepler = dynamic_cast<const OrbitKepler*>(&precise);
    auto placed = [&](double t) {
        if (kepler) return kepler->solvedPositionAtTime(t).has_value();
        return Orbit::isPresent(precise.positionAtTime(t));
    };
    std::vector<std::pair<const char*, double>> dates;
    // The epoch is tested only when it lies inside the drawable range.
    if (auto epoch = precise.epoch(); epoch && *epoch >= kEarliestJulianDate && *epoch <= kLatestJulianDate)
        dates.emplace_back("its epoch", *epoch);
    // An element set describes its satellite for some weeks around its epoch only: it is placed there, and
    // the satellite feed keeps only the sets near the present moment.
    if (record.orbit->className != OrbitCodable::ClassName::sgp4) {
        dates.emplace_back("the present moment", julianDateNow());
        // Five dates are spread evenly over the drawable range with both ends included: i = 0
        // gives kEarliestJulianDate and i = 4 gives kLatestJulianDate.
        for (int i = 0; i <= 4; ++i)
            dates.emplace_back("a drawn date",
                               kEarliestJulianDate + (kLatestJulianDate - kEarliestJulianDate) * i / 4);
    }
    for (const auto& [what, t] : dates)
        if (!placed(t)) {
            // The first date without a position is reported with its Julian date to one decimal.
            char jd[32];
            std::snprintf(jd, sizeof jd, "%.1f", t);
            return fail(Unmade::noPosition,
                        std::string("the orbit gives no position at ") + what + " (JD " + jd + ")");
        }
    return made;
}

std::optional<std::string> MovingObject::wholeObjectFault(const MovingObjectCodable& record,
                                                          const EarlierBodies& earlier) {
    MadeObject made = wholeObject(record, earlier);
    if (made.object) return std::nullopt;
    return made.fault;
}

std::vector<std::string>& MovingObject::eclipserIds() {
    // The list is created empty on first access through this overload.
    if (!eclipserIds_) eclipserIds_.emplace();
    return *eclipserIds_;
}

const std::vector<std::string>& MovingObject::eclipserIds() const {
    // Read-only callers get a shared empty list instead of creating one.
    static const std::vector<std::string> none;
    return eclipserIds_ ? *eclipserIds_ : none;
}

std::vector<std::shared_ptr<CelestialObject>>* MovingObject::myMoons() {
    if (!myMoons_) myMoons_.emplace();
    return &*myMoons_;
}

// ---- data views ----

std::int64_t MovingObject::index() const {
    // index takes precedence over number; -1 means neither is known.
    if (!data) return -1;
    if (data->index) return *data->index;
    if (data->number) return *data->number;
    return -1;
}

std::optional<double> MovingObject::bv() const {
    return data ? data->bv : std::nullopt;
}

std::shared_ptr<Orbit> MovingObject::meanOrbit() const {
    if (!data || !data->meanOrbit) return nullptr;
    return makeOrbit(*data->meanOrbit);
}

std::optional<std::string> MovingObject::thumbnailImageName() const {
    if (!data || !data->thumbnail) return std::nullopt;
    // An empty sanitised name counts as no thumbnail.
    std::string safe = safeResourceName(*data->thumbnail);
    if (safe.empty()) return std::nullopt;
    return safe;
}

std::optional<std::string> MovingObject::symbol() const {
    return data ? data->symbol : std::nullopt;
}

// ---- names ----

std::string MovingObject::name() const {
    if (!names) return "?";
    // The lookup order is the full language code, then its first two letters, then "default", then
    // "?". For example, "pt-BR" tries "pt-BR", then "pt".
    const std::string language = AppInfo::currentLanguage();
    if (auto it = names->find(language); it != names->end()) return it->second;
    if (language.size() > 2)
        if (auto it = names->find(language.substr(0, 2)); it != names->end()) return it->second;
    if (auto it = names->find("default"); it != names->end()) return it->second;
    return "?";
}

std::string MovingObject::untranslatedName() const {
    if (!names) return "?";
    auto it = names->find("default");
    return it == names->end() ? "?" : it->second;
}

std::string MovingObject::description() const {
    return "<MovingObject " + untranslatedName() + ">";
}

// ---- place ----

Vec3d MovingObject::positionAtTime(double t) const {
    auto p = parent.lock();
    // The parent is asked for the same time, so a chain of parents is followed recursively; the
    // orbit gives AU relative to the parent.
    if (p && orbit) return p->positionAtTime(t) + orbit->positionAtTime(t) * kLightYearsPerAU;
    // Without a live parent or an orbit, the last stored position is returned.
    return _position;
}

void MovingObject::updatePositionToTime(double t) {
    auto p = parent.lock();
    // Uses the parent's stored position rather than its position at t, so the parent must already
    // be at t, as updateToTime arranges.
    if (p && orbit) _position = p->position() + orbit->positionAtTime(t) * kLightYearsPerAU;
}

void MovingObject::updateToTime(double t) {
    if (auto p = parent.lock()) p->updateToTime(t);
    updatePositionToTime(t);
    updateMeridianToTime(t);
}

void MovingObject::updateMeridianToTime(double t) {
    if (!_rotator) return;
    modelMatrix = meridianMatrix(*_rotator, t);
}

Vec3d MovingObject::orbitalPositionAtTime(double t) const {
    // Gives the position relative to the parent only; orbit must be set, since it is not checked
    // here.
    return orbit->positionAtTime(t) * kLightYearsPerAU;
}

Vec3d MovingObject::orbitalVelocityAtTime(double t) const {
    // Returned in the orbit's own units, without the AU scaling applied to the position.
    return orbit->velocityAtTime(t);
}

double MovingObject::meanRadius() const {
    return _radii ? (_radii->x() + _radii->z()) / 2 : 0;
}
double MovingObject::equatorialRadius() const {
    return _radii ? (_radii->x() + _radii->y()) / 2 : 0;
}
double MovingObject::maxRadius() const {
    return largest(_radii);
}
double MovingObject::polarRadius() const {
    return _radii ? _radii->z() : 0;
}

double MovingObject::absoluteMagnitude() const {
    // Without a brightness model the magnitude is 99, the same value a shadowed point body gets
    // below.
    return _brightnessCalculator ? _brightnessCalculator->absoluteMagnitude() : 99.0;
}

double MovingObject::apparentMagnitudeAtTime(const Vec3d& observer, double t) const {
    // A body of no known size is treated as dark while anything shadows it; a body with a size
    // goes on to the brightness model.
    if (largest(_radii) == 0 && eclipserInfoAtTime(t)) return 99.0;
    if (!_brightnessCalculator) return 99.0;
    return _brightnessCalculator->magnitude(*this, observer, t);
}

double MovingObject::viewRadius() const {
    return viewRadiusAtTime(SkyViewState::currentJulianDate());
}

double MovingObject::viewRadiusAtTime(double t) const {
    return metalModel ? metalModel->boundingRadius(this, t) : 0;
}

PicturePtr MovingObject::renderImage(bool moveCloser, const Vec2d& sizeInPoints, const Vec3d& viewpoint,
                                     const Vec3d& up, double t) {
    if (!metalModel) return CelestialObject::renderImage(moveCloser, sizeInPoints, viewpoint, up, t);
    const Vec3d p = positionAtTime(t);
    const double R = metalModel->boundingRadius(this, t);
    // The camera stands ten bounding radii away, so R / distance * 2.4 gives a field of 0.24
    // across the shorter side whatever the size.
    double distance = 10 * R;
    double field = 0; // across the shorter side
    // A zero or non-finite radius falls back to the fixed distance and field, with a warning.
    if (distance == 0 || !std::isfinite(distance)) {
        ORV_LOG_WARNING("viewRadius of 0: the picture shows " + name() + " from the fallback distance");
        field = kFallbackPictureField;
        distance = kFallbackPictureDistance;
    } else {
        field = R / distance * 2.4;
    }
    const Vec3d away = pictureDirection(viewpoint - p, up);
    const double w = sizeInPoints.x(), h = sizeInPoints.y();
    RenderRequest request;
    request.sizeInPoints = sizeInPoints;
    request.viewpoint = p + away * distance;
    request.target = p;
    request.up = pictureUp(up, -away);
    // The camera's field runs across the longer side.
    request.fieldOfView = w > 0 && h > 0 ? field * (std::max(w, h) / std::min(w, h)) : field;
    request.julianDate = t;
    request.starLimitingMagnitude = 2;
    request.timeout = true;
    request.planetLabels = false;
    return ObjectScreens::renderPicture(request);
}

double MovingObject::apparentMagnitudeFrom(const Vec3d& observer) const {
    return apparentMagnitudeAtTime(observer, SkyViewState::currentJulianDate());
}

bool MovingObject::isUpAt(double t) {
    // The bounding radius lowers the horizon by about the body's angular radius sin(R/d), so a
    // disc whose edge still shows counts as up.
    const double R = metalModel ? metalModel->boundingRadius(this, t) : 0;
    auto location = Location::current();
    const Vec3d v = positionAtTime(t) - observerPoint(*location, t);
    const double d = v.length();
    const double altitude = location->horizontalCoordinates(v, t).y();
    // d is zero only with the observer at the body's centre; then no size allowance is added.
    return altitude > -kHalfDegree - (d > 0 ? std::sin(R / d) : 0);
}

double MovingObject::almanacHorizonAltitudeAtTime(const Location& location, double t) {
    // Only the Moon with known radii gets the extra depression of its angular radius; every other
    // body uses the refraction horizon alone.
    if (this != moon().get() || !_radii) return -kHorizonRefraction;
    const double d = (positionAtTime(t) - observerPoint(location, t)).length();
    const double R = equatorialRadius();
    // This test also catches observers within the Moon's radius, where asin would be out of range;
    // a NaN distance fails it too.
    if (!(d > R)) return -kHorizonRefraction;
    return -kHorizonRefraction - std::asin(R / d);
}

double MovingObject::solarLongitudeAtTime(double t) {
    // Gives the ecliptic longitude of the direction from this body to the coordinate origin, which
    // is the Sun's direction when positions are measured from the Sun.
    const Vec3d e = equatorialToEcliptic() * positionAtTime(t);
    return std::atan2(-e.y(), -e.x());
}

ObjectPlotPoint MovingObject::plotPointAtTime(double t) {
    auto location = Location::current();
    const Vec3d o = observerPoint(*location, t);
    const Vec2d horizontal = location->horizontalCoordinates(positionAtTime(t) - o, t);
    ObjectPlotPoint p;
    p.time = t;
    p.azimuth = horizontal.x();
    p.altitude = horizontal.y();
    p.magnitude = apparentMagnitudeAtTime(o, t);
    return p;
}

std::vector<std::vector<ObjectPlotPoint>> MovingObject::plotPointsFromTime(double t0, double t1) {
    constexpr double kMinute = 0.0006944444444444444;
    constexpr double kSixSeconds = 6.944444444444443e-05;
    constexpr double kHigh = 0.17453292519943295;
    auto sun = theSunObject();
    // A missing Sun counts as always down.
    auto sunIsDown = [&](double t) { return !sun || sun->altitudeAtTime(t) <= -kHalfDegree; };
    auto visible = [&](const ObjectPlotPoint& p) {
        return p.magnitude < 15 && p.altitude > 0 && sunIsDown(p.time);
    };

    std::vector<std::vector<ObjectPlotPoint>> result;
    std::vector<ObjectPlotPoint> run;
    ObjectPlotPoint prev;
    prev.magnitude = 20;
    double t = t0;
    // Scans in one-minute steps while hidden and six-second steps while visible. Each run is
    // framed by the last hidden point before it (except at t0) and the first hidden point after
    // it.
    while (true) {
        ObjectPlotPoint p = plotPointAtTime(t);
        while (!visible(p)) {
            prev = p;
            t += kMinute;
            // Reaching t1 in any loop returns at once, so a run still open at t1 is not added.
            if (t > t1) return result;
            p = plotPointAtTime(t);
        }
        if (t != t0) run.push_back(prev);
        run.push_back(p);
        t += kMinute;
        if (t > t1) return result;
        bool high = false;
        while (true) {
            p = plotPointAtTime(t);
            run.push_back(p);
            high = high || p.altitude > kHigh;
            if (p.magnitude > 15 || p.altitude < 0 || !sunIsDown(t)) break;
            t += kSixSeconds;
            if (t > t1) return result;
        }
        // Only runs that rose above kHigh at some point are kept.
        if (high) result.push_back(run);
        run.clear();
        prev = p;
        t += kSixSeconds;
        if (t > t1) return result;
    }
}

// ---- eclipses, illumination, colour ----

std::string EclipserInfo::description() const {
    const std::string name = object ? object->name() : "?";
    return "EclipserInfo, object = " + name + ", v_umbra = " + v_umbra.description();
}

void MovingObject::addEclipsePairsWithEclipserIds(const std::optional<std::vector<std::string>>& /*ids*/) {
    auto p = std::dynamic_pointer_cast<MovingObject>(parent.lock());
    // Only a body whose parent is itself a MovingObject gets pairs.
    if (!p) return;
    // A reloaded feed builds its bodies again: an id already listed is not added twice.
    auto addOnce = [](std::vector<std::string>& list, const std::string& id) {
        if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
    };
    addOnce(eclipserIds(), p->id);
    // This body can always be shadowed by its parent, but it is listed as shadowing the parent
    // only when its mean radius exceeds 100 km.
    if (_radii && meanRadius() > kShadowingRadius) addOnce(p->eclipserIds(), id);
}

std::optional<EclipserInfo> MovingObject::eclipserInfoAtTime(double t) const {
    auto light = std::dynamic_pointer_cast<const CelestialObject>(_illuminator);
    if (!light) return std::nullopt;
    const Vec3d L = light->positionAtTime(t);
    const Vec3d target = positionAtTime(t);
    const double rL = light->maxRadius();
    const double rT = largest(_radii);
    // The first eclipser whose shadow cone holds the target is returned, so the list order decides
    // when several qualify.
    for (const std::string& eid : eclipserIds()) {
        auto E = std::dynamic_pointer_cast<MovingObject>(CelestialObject::findByUniqueId(eid));
        // Ids that no longer resolve, or that resolve to this body, are skipped.
        if (!E || E.get() == this) continue;
        const Vec3d e = E->positionAtTime(t);
        const double rE = largest(E->_radii);
        if (isInShadowCone(L, rL, e, rE, target, rT)) {
            const Vec3d toE = e - L;
            const double d = toE.length();
            EclipserInfo info;
            info.object = E;
            // v_umbra points from the light through the eclipser. Its length d / (rL / rE - 1) is
            // the distance from the eclipser to its shadow cone's apex, by similar triangles; a
            // point eclipser gives zero.
            info.v_umbra = rE > 0 ? toE / d * (d / (rL / rE - 1)) : Vec3d(0, 0, 0);
            return info;
        }
    }
    return std::nullopt;
}

std::shared_ptr<AstroObject> MovingObject::eclipserAtTime(double t) const {
    auto info = eclipserInfoAtTime(t);
    return info ? info->object : nullptr;
}

double MovingObject::illuminatedFractionAtTime(double t, const Location& location) {
    if (!_illuminator) return 0;
    const Vec3d o = observerPoint(location, t);
    const Vec3d b = positionAtTime(t);
    const Vec3d s = _illuminator->positionAtTime(t);
    const Vec3d toLight = s - b, toObserver = o - b;
    const double c = toLight.dot(toObserver) / (toLight.length() * toObserver.length());
    // The result is (1 + cos) / 2 of the angle at the body: 1 with light and observer in the same
    // direction from it, 0 when they are opposite.
    return (1 + c) / 2;
}

double MovingObject::illuminatedFractionFrom(const Vec3d& observer, double t) const {
    // A body that is its own light source reports 0.
    if (!_illuminator || _illuminator.get() == this) return 0;
    const Vec3d b = positionAtTime(t);
    const double alpha = (observer - b).angle(_illuminator->positionAtTime(t) - b);
    return std::cos(alpha) * 0.5 + 0.5;
}

double MovingObject::solarElongationFromObject(AstroObject& observer, double t) {
    const Vec3d q = observer.positionAtTime(t);
    const Vec3d b = positionAtTime(t);
    auto sun = theSunObject();
    // Without a Sun the coordinate origin is used for its position.
    const Vec3d s = sun ? sun->positionAtTime(t) : Vec3d(0, 0, 0);
    const Mat3d& m = equatorialToEcliptic();
    auto longitude = [&](const Vec3d& v) {
        double l = std::atan2(m.row(1).dot(v), m.row(0).dot(v));
        return l - std::floor(l / (2 * M_PI)) * 2 * M_PI;
    };
    // Both longitudes are in [0, 2 pi) before the difference. remainder then gives a signed
    // elongation in [-pi, pi], positive when the body's ecliptic longitude is ahead of the Sun's.
    return std::remainder(longitude(b - q) - longitude(s - q), 2 * M_PI);
}

std::vector<Vec3d> MovingObject::groundTrack(AstroObject& object, double t0, double t1, double step) {
    std::vector<Vec3d> track;
    if (!(step > 0)) return track;
    // The bound t1 + step and the clamp make the last sample land exactly on t1. For example, 0 to
    // 1 in steps of 0.4 samples 0, 0.4, 0.8 and 1.
    for (double t = t0; t < t1 + step; t += step) {
        t = std::min(t, t1);
        // Without a rotation model, the stored model matrix is used for every sample.
        const Mat4d model = _rotator ? meridianMatrix(*_rotator, t) : modelMatrix;
        const Vec3d d = object.positionAtTime(t) - positionAtTime(t);
        Vec3d v;
        for (int r = 0; r < 3; ++r) // the transposed rotation part of the model matrix
            v[r] = model.at(0, r) * d.x() + model.at(1, r) * d.y() + model.at(2, r) * d.z();
        const double length = v.length();
        // Each point is (longitude, latitude, distance) in the body's fixed frame; a zero distance
        // gives latitude 0.
        track.push_back(Vec3d(std::atan2(v.y(), v.x()), length > 0 ? std::asin(v.z() / length) : 0, length));
        if (t >= t1) break;
    }
    return track;
}

Vec3f MovingObject::colorFromBV(float bv) {
    // Indices beyond the table take the colour of its nearest end.
    float x = std::clamp(bv, -0.4f, std::nextafter(2.1f, 0.0f));
    // The upper clamp lies just below 2.1, so x always falls into a red branch. Green ends at 2.0
    // and blue at 1.94, so the reddest indices get 0 in those channels.
    float r = 0, g = 0, b = 0, t = 0;
    if (x >= -0.4f && x < 0.0f) {
        t = (x + 0.4f) / 0.4f;
        r = 0.61f + 0.11f * t + 0.1f * t * t;
    } else if (x >= 0.0f && x < 0.4f) {
        t = x / 0.4f;
        r = 0.83f + 0.17f * t;
    } else if (x >= 0.4f && x < 2.1f) {
        r = 1.0f;
    }
    if (x >= -0.4f && x < 0.0f) {
        t = (x + 0.4f) / 0.4f;
        g = 0.70f + 0.07f * t + 0.1f * t * t;
    } else if (x >= 0.0f && x < 0.4f) {
        t = x / 0.4f;
        g = 0.87f + 0.11f * t;
    } else if (x >= 0.4f && x < 1.6f) {
        t = (x - 0.4f) / 1.2f;
        g = 0.98f - 0.16f * t;
    } else if (x >= 1.6f && x < 2.0f) {
        t = (x - 1.6f) / (2.0f - 1.6f);
        g = 0.82f - 0.5f * t * t;
    }
    if (x >= -0.4f && x < 0.4f) {
        // Blue stays full across the whole bluish range, from -0.4 up to 0.4.
        b = 1.0f;
    } else if (x >= 0.4f && x < 1.5f) {
        t = (x - 0.4f) / 1.1f;
        b = 1.0f - 0.47f * t + 0.1f * t * t;
    } else if (x >= 1.5f && x < 1.94f) {
        t = (x - 1.5f) / (1.94f - 1.5f);
        b = 0.63f - 0.6f * t * t;
    }
    return Vec3f(r, g, b);
}

} // namespace orvella
