#include "sky/CelestialObject.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <numbers>
#include <vector>

#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "astro/Orbit.h"
#include "astro/RootSearch.h"
#include "astro/Rotator.h"
#include "foundation/Bundle.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "foundation/Solve.h"
#include "platform/Translate.h"
#include "sky/SearchText.h"
#include "sky/SkyViewState.h"
#include "sky/Star.h"

namespace orvella {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kHalfDegree = 0.008726646259971648;
constexpr double kHour = 1.0 / 24.0;
// Events are located to a tenth of a second.
constexpr double kEventTolerance = 0.1 / 86400.0;

std::mutex gSourcesLock;
CelestialObject::UniqueIdSources gSources;

// The horizon geometry of one search window. The target's place relative to the observer's body changes
// slowly (the Moon, the fastest, turns 13 degrees a day), the body's spin fast. So the target's vector,
// on the body's tilted but unspun axes, is interpolated over the window from a few evaluations of the
// theories (Chebyshev nodes, one piece per day), while the spin is computed exactly at every instant.
// The observer's offset and horizon rows, fixed in the body, are found once.
class HorizonTrack {
public:
    static std::optional<HorizonTrack> make(CelestialObject& target, const Location& location,
                                            bool meaningful, double start, double end) {
        const std::shared_ptr<AstroObject>& body = location.parent;
        if (!body) return std::nullopt;
        std::shared_ptr<const Rotator> rotator = body->rotator();
        if (!rotator) return std::nullopt;
        const double span = end - start;
        if (!(span > 0) || span > kMaxTrackDays) return std::nullopt;

        HorizonTrack track;
        track.rotator_ = rotator;
        track.meaningful_ = meaningful;
        track.start_ = start;
        track.pieces_ = std::max(1, int(std::ceil(span - 1e-9)));
        track.pieceLength_ = span / track.pieces_;

        // The observer in the body's frame, from the place's own operations at one instant.
        const Mat3d spun = rotator->tiltMatrixAtTime(start) * rotator->spinMatrixAtTime(start);
        track.horizonInBody_ = location.horizonMatrixAtTime(start) * spun;
        track.offsetInBody_ = spun.transposed() * location.positionAtTime(start);

        auto relative = [&](double t) {
            const Vec3d v =
                meaningful ? target.positionAtTime(t) - body->positionAtTime(t) : target.positionAtTime(t);
            return rotator->tiltMatrixAtTime(t).transposed() * v;
        };
        const Vec3d first = relative(start);
        const double distance = first.length();
        // Satellites and anything else close to the body move too fast for a day's interpolation.
        if (meaningful && distance < kNearLimit) return std::nullopt;
        track.nodes_ = meaningful && distance < kMoonLimit ? 6 : 3;

        track.coefficients_.resize(std::size_t(track.pieces_ * track.nodes_));
        std::vector<Vec3d> values(std::size_t(track.nodes_));
        for (int p = 0; p < track.pieces_; ++p) {
            const double a = start + p * track.pieceLength_;
            const double half = track.pieceLength_ / 2;
            for (int k = 0; k < track.nodes_; ++k) {
                const double x = std::cos(std::numbers::pi * (k + 0.5) / track.nodes_);
                values[std::size_t(k)] = relative(a + half * (x + 1));
            }
            for (int j = 0; j < track.nodes_; ++j) {
                Vec3d c;
                for (int k = 0; k < track.nodes_; ++k)
                    c = c +
                        values[std::size_t(k)] * std::cos(std::numbers::pi * j * (k + 0.5) / track.nodes_);
                track.coefficients_[std::size_t(p * track.nodes_ + j)] = c * (2.0 / track.nodes_);
            }
        }
        return track;
    }

    // (north, west, up) of the target seen by the observer at t.
    Vec3d horizontal(double t) const {
        Vec3d local = rotator_->spinMatrixAtTime(t).transposed() * relative(t);
        if (meaningful_) local = local - offsetInBody_;
        return horizonInBody_ * local;
    }

private:
    static constexpr double kMaxTrackDays = 8;
    static constexpr double kNearLimit = 2e5 * 1.0570008340246156e-13; // 200,000 km in light-years
    static constexpr double kMoonLimit = 3e6 * 1.0570008340246156e-13; // 3 million km

    // The interpolated vector at t (Clenshaw's recurrence).
    Vec3d relative(double t) const {
        int p = int((t - start_) / pieceLength_);
        p = std::clamp(p, 0, pieces_ - 1);
        const double a = start_ + p * pieceLength_;
        const double x = std::clamp(2 * (t - a) / pieceLength_ - 1, -1.0, 1.0);
        const Vec3d* c = &coefficients_[std::size_t(p * nodes_)];
        Vec3d b1, b2;
        for (int j = nodes_ - 1; j >= 1; --j) {
            const Vec3d b0 = b1 * (2 * x) - b2 + c[j];
            b2 = b1;
            b1 = b0;
        }
        return b1 * x - b2 + c[0] * 0.5;
    }

    std::shared_ptr<const Rotator> rotator_;
    bool meaningful_ = true;
    double start_ = 0, pieceLength_ = 1;
    int pieces_ = 1, nodes_ = 4;
    std::vector<Vec3d> coefficients_;
    Mat3d horizonInBody_;
    Vec3d offsetInBody_;
};

} // namespace

// ---- identity ----

MetaData& CelestialObject::metaData() {
    if (!metaData_) metaData_.emplace();
    return *metaData_;
}

std::string CelestialObject::description() const {
    return "<CelestialObject " + name() + ">";
}

std::string CelestialObject::uniqueIdFilenameSafe() const {
    std::string id = uniqueId().value_or("");
    for (char& c : id)
        if (c == ' ' || c == '/') c = '_';
    return id;
}

std::vector<std::string> CelestialObject::stringsToSearch() const {
    return {name(), otherNames().value_or("")};
}

Vec2d CelestialObject::screenPoint(const OctreeCamera& camera) {
    return camera.project(position());
}

std::vector<std::string> CelestialObject::summaryFieldsFromPosition(const Vec3d&) {
    return {localizedString("No details"), "", "", ""};
}

std::string CelestialObject::apparentDimensionsString() const {
    ORV_LOG_ERROR("Warning: unmplemented apparentDimensionsString for object named " + name());
    return {};
}

// ---- horizon ----

Vec3d CelestialObject::observerPoint(const Location& location, double t) {
    return observerPositionAtTime(location, t);
}

double CelestialObject::altitudeAtLocation(const Location& location, double t) {
    Vec3d d = positionAtTime(t) - observerPoint(location, t);
    return location.horizontalCoordinates(d, t)[1];
}

double CelestialObject::altitudeAtTime(double t) {
    return altitudeAtLocation(*Location::current(), t);
}

bool CelestialObject::isUpAt(double t) {
    return altitudeAtTime(t) > -kHalfDegree;
}

bool CelestialObject::isUpAt(const Location& location, double t) {
    return altitudeAtLocation(location, t) > 0;
}

double CelestialObject::hzAtTime(double t, const Location& location) {
    Vec3d o = distanceIsMeaningful() ? observerPoint(location, t) : Vec3d();
    Vec3d h = location.horizonMatrixAtTime(t) * (positionAtTime(t) - o);
    return h[2] / std::sqrt(h[0] * h[0] + h[1] * h[1]);
}

double CelestialObject::hxAtTime(double t, const Location& location) {
    Vec3d o = distanceIsMeaningful() ? observerPoint(location, t) : Vec3d();
    Vec3d h = location.horizonMatrixAtTime(t) * (positionAtTime(t) - o);
    return h[1] / std::sqrt(h[0] * h[0] + h[2] * h[2]);
}

double CelestialObject::eventTime(HorizonEventKind kind, const Location& location, double altitude,
                                  double start, double end) {
    if (!(start <= end)) return kNoDate;
    const bool transit = kind == HorizonEventKind::transit;
    // Every event is an upward zero of g: a rise is the altitude increasing through the threshold, a
    // set decreasing through it, an (upper) transit the object passing the meridian from east to west.
    const double sense = kind == HorizonEventKind::rising || transit ? 1.0 : -1.0;
    const double tanAltitude = std::tan(altitude);
    const std::optional<HorizonTrack> track =
        HorizonTrack::make(*this, location, distanceIsMeaningful(), start, end);
    // (north, west, up) of the object at t: interpolated where the track applies, else from the theories.
    auto horizontal = [&](double t) {
        if (track) return track->horizontal(t);
        const Vec3d o = distanceIsMeaningful() ? observerPoint(location, t) : Vec3d();
        return location.horizonMatrixAtTime(t) * (positionAtTime(t) - o);
    };
    auto g = [&](double t) {
        const Vec3d h = horizontal(t);
        return sense * (transit ? h[1] / std::sqrt(h[0] * h[0] + h[2] * h[2])
                                : h[2] / std::sqrt(h[0] * h[0] + h[1] * h[1]) - tanAltitude);
    };
    auto accepted = [&](double t) { return !transit || horizontal(t)[2] > 0; };
    auto rootIn = [&](double a, double b, double ga, double gb) {
        return bracketedRoot(g, a, b, ga, gb, kEventTolerance);
    };

    // Hourly samples from start, and end itself. Between two samples an event shows as a sign change;
    // two crossings within one step (a body grazing the threshold) show as a sampled extremum close to
    // zero, which is then located to split the step.
    double t0 = 0, g0 = 0, t1 = start, g1 = g(start);
    for (int k = 1;; ++k) {
        const double t = std::min(start + k * kHour, end);
        if (!(t > t1)) break;
        const double value = g(t);
        if (g1 < 0 && value >= 0) {
            const double root = rootIn(t1, t, g1, value);
            if (accepted(root)) return root;
        } else if (k >= 2) {
            const double secondDifference = std::fabs(value - 2 * g1 + g0);
            const bool dip = g0 > g1 && value > g1 && g1 > 0 && g1 - secondDifference < 0;
            const bool peak = g0 < g1 && value < g1 && g1 < 0 && g1 + secondDifference > 0;
            if (dip || peak) {
                const double s = dip ? 1.0 : -1.0;
                BracketedMinimum m =
                    bracketedMinimum([&](double x) { return s * g(x); }, t0, t, kEventTolerance);
                const double extreme = s * m.value;
                if (dip && extreme < 0) {
                    const double root = rootIn(m.x, t, extreme, value);
                    if (accepted(root)) return root;
                } else if (peak && extreme >= 0) {
                    const double root = rootIn(t0, m.x, g0, extreme);
                    if (accepted(root)) return root;
                }
            }
        }
        t0 = t1;
        g0 = g1;
        t1 = t;
        g1 = value;
    }
    return kNoDate;
}

double CelestialObject::riseTimeAtLocation(const Location& location, double start, double end) {
    return eventTime(HorizonEventKind::rising, location, 0, start, end);
}

double CelestialObject::setTimeAtLocation(const Location& location, double start, double end) {
    return eventTime(HorizonEventKind::setting, location, 0, start, end);
}

double CelestialObject::transitTimeAtLocation(const Location& location, double start, double end) {
    return eventTime(HorizonEventKind::transit, location, 0, start, end);
}

double CelestialObject::riseTimeAtLocation(const Location& location, double aboveAltitude, double start,
                                           double end) {
    return eventTime(HorizonEventKind::rising, location, aboveAltitude, start, end);
}

double CelestialObject::setTimeAtLocation(const Location& location, double belowAltitude, double start,
                                          double end) {
    return eventTime(HorizonEventKind::setting, location, belowAltitude, start, end);
}

double CelestialObject::almanacHorizonAltitudeAtTime(const Location&, double) {
    return -kHorizonRefraction;
}

double CelestialObject::almanacRiseTimeAtLocation(const Location& location, double start, double end) {
    return eventTime(HorizonEventKind::rising, location, almanacHorizonAltitudeAtTime(location, start), start,
                     end);
}

double CelestialObject::almanacSetTimeAtLocation(const Location& location, double start, double end) {
    return eventTime(HorizonEventKind::setting, location, almanacHorizonAltitudeAtTime(location, start),
                     start, end);
}

ObjectPlotPoint CelestialObject::plotPointAtLocation(const Location& location, double t) {
    Vec3d observer = observerPoint(location, t);
    Vec2d horizontal = location.horizontalCoordinates(positionAtTime(t) - observer, t);
    return ObjectPlotPoint{t, horizontal[0], horizontal[1], apparentMagnitudeAtTime(observer, t)};
}

std::vector<ObjectPlotPoint> CelestialObject::plotPointsAtLocation(const Location& location, double start,
                                                                   double end, double step) {
    std::vector<ObjectPlotPoint> points;
    if (!(step > 0)) return points;
    for (int k = 0;; ++k) {
        double t = start + k * step;
        if (k > 0 && !(t < end)) break;
        points.push_back(plotPointAtLocation(location, t));
    }
    return points;
}

// ---- lists and search ----

bool CelestialObject::matchesWithString(const std::string& text) const {
    std::vector<std::string> haystack;
    for (const std::string& s : stringsToSearch())
        haystack.push_back(foldForSearch(s));
    for (const std::string& word : wordsAtBlanks(text)) {
        std::string w = foldForSearch(word);
        bool found = false;
        for (const std::string& s : haystack)
            if (s.find(w) != std::string::npos) {
                found = true;
                break;
            }
        if (!found) return false;
    }
    return true;
}

bool CelestialObject::tableEnabled() {
    auto state = SkyViewState::shared();
    if (!state) return true;
    // An object without a position for the date (an orbit whose solve failed) is in no mode a place.
    const Vec3d position = positionAtTime(state->julianDate());
    if (!Orbit::isPresent(position)) return false;
    return state->isAboveHorizon(position);
}

PicturePtr CelestialObject::tableImage() {
    if (auto p = bundleThumbnail()) return p;
    if (auto p = categoryThumbnail()) return p;
    return snapshotImage(Vec2d(96, 96));
}

ObjectTableCell CelestialObject::tableCell() {
    ObjectTableCell cell;
    cell.text = tableText();
    cell.picture = tableImage();
    cell.subText = tableSubtext();
    cell.enabled = tableEnabled();
    return cell;
}

PicturePtr CelestialObject::bundleThumbnail() const {
    std::string name = "images/thumb-" + uniqueIdFilenameSafe();
    for (const char* type : {"png", "jpg"}) {
        if (auto path = bundleResource(name, type)) {
            auto picture = std::make_shared<Picture>();
            picture->name = name;
            picture->path = path->string();
            return picture;
        }
    }
    return nullptr;
}

Vec3d CelestialObject::pictureDirection(const Vec3d& offset, const Vec3d& up) {
    const double length = offset.length();
    if (std::isfinite(length) && length > 0) return offset / length;
    const Vec3d axis = std::abs(up.normalized().x()) < 0.9 ? Vec3d(1, 0, 0) : Vec3d(0, 1, 0);
    const Vec3d across = up.cross(axis);
    return std::isfinite(across.length()) && across.length() > 0 ? across.normalized() : Vec3d(1, 0, 0);
}

Vec3d CelestialObject::pictureUp(const Vec3d& up, const Vec3d& forward) {
    const Vec3d across = up - forward * up.dot(forward);
    if (std::isfinite(across.length()) && across.length() > 1e-9 * up.length()) return up;
    return std::abs(forward.z()) < 0.9 ? Vec3d(0, 0, 1) : Vec3d(0, 1, 0);
}

PicturePtr CelestialObject::renderImage(bool moveCloser, const Vec2d& sizeInPoints, const Vec3d& viewpoint,
                                        const Vec3d& up, double t) {
    Vec3d target = positionAtTime(t);
    double r = viewRadiusAtTime(t);
    // Catalogue stars without a known radius answer 0, NaN or the largest float: no framing by size.
    const bool sized = std::isfinite(r) && r > 0 && r < double(std::numeric_limits<float>::max());
    const Vec3d away = pictureDirection(viewpoint - target, up);
    Vec3d eye = viewpoint;
    if (moveCloser) eye = target + away * (sized ? 10 * r : kFallbackPictureDistance);
    if (!((eye - target).length() > 0) || !std::isfinite((eye - target).length()))
        eye = target + away * kFallbackPictureDistance;
    double field = sized ? 4.8 * r / (eye - target).length() : kFallbackPictureField;
    if (!std::isfinite(field) || !(field > 0)) field = kFallbackPictureField;
    return renderPictureFrom(eye, target, up, sizeInPoints, field, t, 12);
}

PicturePtr CelestialObject::renderPictureFrom(const Vec3d& eye, const Vec3d& target, const Vec3d& up,
                                              const Vec2d& sizeInPoints, double fieldOfView, double t,
                                              double magnitudeRange, std::int64_t subjectStar,
                                              double subjectScale) {
    RenderRequest request;
    request.sizeInPoints = sizeInPoints;
    request.viewpoint = eye;
    request.target = target;
    request.up = pictureUp(up, (target - eye).normalized());
    request.fieldOfView = fieldOfView;
    request.julianDate = t;
    request.starLimitingMagnitude = apparentMagnitudeAtTime(eye, t) + magnitudeRange;
    if (!std::isfinite(request.starLimitingMagnitude)) request.starLimitingMagnitude = 6;
    request.timeout = false;
    request.planetLabels = true;
    request.subjectStar = subjectStar;
    request.subjectScale = subjectScale;
    return ObjectScreens::renderPicture(request);
}

PicturePtr CelestialObject::snapshotImage(const Vec2d& sizeInPoints, std::optional<Vec3d> viewpoint,
                                          std::optional<Vec3d> up, std::optional<double> t) {
    double date = t ? *t : SkyViewState::currentJulianDate();
    Vec3d eye;
    if (viewpoint) {
        eye = *viewpoint;
    } else if (auto location = Location::current()) {
        eye = observerPoint(*location, date);
    }
    return renderImage(true, sizeInPoints, eye, up.value_or(Vec3d(0, 0, 1)), date);
}

// ---- brightness ----

double CelestialObject::illuminatedFractionAtTime(double, const Location&) {
    return kNaN;
}

double CelestialObject::absoluteMagnitude() const {
    return kNaN;
}

double CelestialObject::apparentMagnitudeFrom(const Vec3d&) const {
    return kNaN;
}

double CelestialObject::apparentMagnitudeAtTime(const Vec3d&, double) const {
    return kNaN;
}

std::optional<std::string> CelestialObject::wikilink() const {
    std::string language = Translate::translateLanguage().substr(0, 2);
    auto links = wikilinks();
    if (!links || links->empty()) return std::nullopt;
    auto it = links->find(language);
    if (it == links->end()) return std::nullopt;
    return "http://" + language + "." + kWikipediaDomain + "/wiki/" + it->second;
}

std::vector<std::string> CelestialObject::summaryFields() {
    return summaryFieldsFromPosition(SkyViewState::currentCameraPosition());
}

// ---- lookup by identifier ----

CelestialObject::UniqueIdSources CelestialObject::uniqueIdSources() {
    std::lock_guard guard(gSourcesLock);
    return gSources;
}

void CelestialObject::setUniqueIdSources(UniqueIdSources sources) {
    std::lock_guard guard(gSourcesLock);
    gSources = std::move(sources);
}

std::optional<std::int64_t> CelestialObject::parseIdNumber(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) return std::nullopt;
    for (std::size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return std::nullopt;
    errno = 0;
    char* endPtr = nullptr;
    long long value = std::strtoll(text.c_str(), &endPtr, 10);
    if (errno == ERANGE || endPtr != text.c_str() + text.size()) return std::nullopt;
    return std::int64_t(value);
}

std::shared_ptr<CelestialObject> CelestialObject::findByUniqueId(const std::optional<std::string>& id) {
    if (!id || id->size() < 2) return nullptr;
    char letter = (*id)[0];
    std::string rest = id->substr(1);
    // The first character must be a whole character: a lead byte of a longer UTF-8 sequence names no source.
    if (static_cast<unsigned char>(letter) >= 0x80) return nullptr;
    UniqueIdSources sources = uniqueIdSources();
    auto listAt = [](const std::function<std::vector<CelestialObjectPtr>()>& list,
                     std::int64_t position) -> CelestialObjectPtr {
        if (!list || position < 0) return nullptr;
        std::vector<CelestialObjectPtr> objects = list();
        if (position >= std::int64_t(objects.size())) return nullptr;
        return objects[std::size_t(position)];
    };
    switch (letter) {
    case 'c': {
        bool plainNumber = !rest.empty() && (rest == "0" || rest[0] != '0') &&
                           std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (plainNumber && sources.constellations) {
            std::vector<CelestialObjectPtr> list = sources.constellations();
            auto n = parseIdNumber(rest);
            if (n && *n < std::int64_t(list.size())) return list[std::size_t(*n)];
        }
        return sources.cometWithSystematicName ? sources.cometWithSystematicName(rest) : nullptr;
    }
    case 'd': {
        auto n = parseIdNumber(rest);
        return n && sources.deepSkyObject ? sources.deepSkyObject(*n) : nullptr;
    }
    case 't':
        return sources.satelliteForCOSPAR ? sources.satelliteForCOSPAR(rest) : nullptr;
    case 'm':
        if (!sources.moons) return nullptr;
        for (const CelestialObjectPtr& moon : sources.moons())
            if (moon && moon->uniqueId() == *id) return moon;
        return nullptr;
    case 's': {
        auto n = parseIdNumber(rest);
        if (!n || *n < std::numeric_limits<std::int32_t>::min() ||
            *n > std::numeric_limits<std::int32_t>::max())
            return nullptr;
        return Star::getObject(*n);
    }
    case 'p': {
        auto n = parseIdNumber(rest);
        return n && *n >= 1 ? listAt(sources.planets, *n - 1) : nullptr;
    }
    case 'a': {
        auto n = parseIdNumber(rest);
        return n && sources.asteroidWithNumber ? sources.asteroidWithNumber(*n) : nullptr;
    }
    case 'e': {
        auto n = parseIdNumber(rest);
        return n ? listAt(sources.meteorShowers, *n) : nullptr;
    }
    default:
        return nullptr;
    }
}

} // namespace orvella
