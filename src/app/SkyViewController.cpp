/*
 * Keeps the state of one sky view and changes it for each frame and each input: the camera, the
 * sky's date and clock, the selection, the 3D pivot and the display switches. A frame runs
 * drawInMTKView, which calls update and then encodes the renderer's draw into the view's pass and
 * presents it. update advances the date, places the camera for the map mode (at the observer,
 * steered by altitude and azimuth, in planetarium; behind the pivot in 3D), follows a tracked
 * object or the device, and copies the switches into the renderer's options. Touches become pans,
 * pinches and taps, and a tap selects the candidate with the highest priority. Settings and
 * bookmarks save and restore the same fields, and non-finite numbers are replaced by defaults or
 * current values; without setupMetal the frames update state but draw nothing.
 */
#include "app/SkyViewController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

#include "app/Orientation.h"
#include "app/services/SkyViewSampler.h"
#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "catalog/DeepSkyObjectDatabase.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "gpu/CommandBuffer.h"
#include "platform/ApplicationNotifications.h"
#include "platform/DefaultsAccess.h"
#include "platform/LocationManager.h"
#include "platform/Settings.h"
#include "platform/Styles.h"
#include "platform/Translate.h"
#include "platform/UserDefaults.h"
#include "render/MovingObjectRenderer.h"
#include "sky/MeteorShower.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"

namespace orvella {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegrees = kPi / 180;
// A touch that ends farther than this from where it began is a drag, and touchesEndedWithView
// selects nothing.
constexpr double kTapDistance = 10;      // points
constexpr double kMaximumZoomStep = 1.2; // one pinch event zooms in by at most this
// didBecomeActive turns Now back on when the last active moment is more than this before now;
// Julian dates count in days.
constexpr double kAwayTime = 0.125;      // days (3 hours)
// needsFullFrameRate keeps the full rate for this long after noteInteraction.
constexpr double kInteractionHold = 1.0; // seconds of full frame rate after the last input
// The pivot distance doTargetObject gives the home planet when it has no positive radii to scale
// from.
constexpr double kDefaultPivotDistance = 2.2273967175233917e-9;

// The frame-rate measurement, shared by every sky view.
struct FrameRate {
    // Frames counted since lastMeasurement; updateFPS turns them into fps about once a second.
    long long frames = 0;
    double lastMeasurement = 0;
    double fps = 0;
};
// A function-local static, built on first use, so every controller in the process adds to one
// measurement.
FrameRate& frameRate() {
    static FrameRate rate;
    return rate;
}

// Holds the controller that shared() returns; it is empty until shared() or setShared fills it.
std::shared_ptr<SkyViewController>& sharedSlot() {
    static std::shared_ptr<SkyViewController> controller;
    return controller;
}

// Seconds on the monotonic clock: the default mediaTime, so frame timing and the interaction hold
// do not move when the wall clock is changed.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Every component must be finite: one NaN or infinity rejects the whole vector.
bool finite(const Vec3d& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The same object: one pointer, or two copies with the same identifier (catalogue rows are made anew).
bool sameObject(const CelestialObjectPtr& a, const CelestialObjectPtr& b) {
    // Pointer equality covers two nulls; after that, a null on one side only is a different
    // object. Both identifiers must exist and be non-empty to match, so two objects without
    // identifiers are the same only when they share a pointer.
    if (a == b) return true;
    if (!a || !b) return false;
    auto ia = a->uniqueId(), ib = b->uniqueId();
    return ia && ib && !ia->empty() && *ia == *ib;
}

// The stored number of the map mode: 1 and 2 give the whole map and 3D; 0, and any unknown value,
// gives planetarium.
MapMode mapModeFromRaw(std::int64_t raw) {
    if (raw == 1) return MapMode::wholeMap;
    if (raw == 2) return MapMode::threeD;
    return MapMode::planetarium;
}

// A touch location turned into normalised view units: 0 at the centre, x right, y up.
Vec2d normalised(const Vec2d& p, const MetalView& view) {
    // A zero or negative bounds size counts as 1, so nothing divides by zero. Example: on a 320 by
    // 480 view, (80, 120) gives (0.25 - 0.5, 0.5 - 0.25) = (-0.25, 0.25).
    const double w = view.boundsSize[0] > 0 ? view.boundsSize[0] : 1;
    const double h = view.boundsSize[1] > 0 ? view.boundsSize[1] : 1;
    return Vec2d(p[0] / w - 0.5, 0.5 - p[1] / h);
}

std::optional<Vec3d> bookmarkVector(const std::vector<double>& v) {
    // Fewer than three numbers, or any non-finite component, give nothing and the caller uses its
    // default; numbers after the third are ignored.
    if (v.size() < 3) return std::nullopt;
    Vec3d r(v[0], v[1], v[2]);
    if (!finite(r)) return std::nullopt;
    return r;
}

std::vector<double> listOf(const Vec3d& v) {
    return {v[0], v[1], v[2]};
}

} // namespace

// ---- construction ----

namespace {
// What the usage sampler reads of its sky view; it goes with the controller.
class ControllerSample : public SampledSkyView {
public:
    // Holds a reference to the controller, not a copy: the sampler reads the live camera, date and
    // selection through it, so it must not be used after the controller is gone.
    explicit ControllerSample(const SkyViewController& c) : c_(c) {}
    Vec3d cameraForward() const override { return c_.camera.forward; }
    double julianDate() const override { return c_.julianDate(); }
    // An unselected view reports no identifier; otherwise it reports whatever uniqueId gives.
    std::optional<std::string> selectedObjectId() const override {
        if (!c_.selectedObject()) return std::nullopt;
        return c_.selectedObject()->uniqueId();
    }

private:
    const SkyViewController& c_;
};
} // namespace

// The camera gets a complete frame first (looking down -z, up along y, right along x, which agrees
// with right = forward × up); setup then widens the field to a right angle and clears the
// selection and pivot.
SkyViewController::SkyViewController(bool isMain) : main(isMain) {
    sampledView_ = std::make_shared<ControllerSample>(*this);
    // The sampler starts at rate 0; viewDidAppear sets its rate and starts its ticks.
    sampler = std::make_shared<SkyViewSampler>(sampledView_, 0);
    // Both clocks are replaceable function objects: mediaTime paces frames and the interaction
    // hold, and nowJulianDate gives the date that Now follows.
    mediaTime = steadySeconds;
    nowJulianDate = [] { return julianDateNow(); };
    camera.needsUpdate = true;
    camera.fieldOfView = 1.0;
    camera.zNear = 1;
    camera.zFar = 10000;
    camera.position = Vec3d(0, 0, 0);
    camera.forward = Vec3d(0, 0, -1);
    camera.up = Vec3d(0, 1, 0);
    camera.right = Vec3d(1, 0, 0);
    camera.screenWidth = 320;
    camera.screenHeight = 480;
    camera.scaleFactor = 1;
    setup();
}

SkyViewController::~SkyViewController() = default;

// Returns to the starting view: camera at the origin with a right-angle field, no selection (which
// also clears tracking and fades out the summary box), no pivot, planetarium mode. The date and
// the switches are left alone.
void SkyViewController::setup() {
    counter = 0;
    camera.position = Vec3d(0, 0, 0);
    camera.fieldOfView = kPi / 2;
    camera.needsUpdate = true;
    setSelectedObject(nullptr);
    pivotObject = nullptr;
    mapMode_ = MapMode::planetarium;
}

// The first call makes the main controller (isMain true) and stores it through setShared, so
// SkyViewState holds the same one.
std::shared_ptr<SkyViewController> SkyViewController::shared() {
    auto& slot = sharedSlot();
    if (!slot) setShared(std::make_shared<SkyViewController>(true));
    return slot;
}

void SkyViewController::setShared(std::shared_ptr<SkyViewController> controller) {
    sharedSlot() = controller;
    // SkyViewState keeps its own shared reference; setting both here keeps the two in step.
    SkyViewState::setShared(controller);
}

// ---- time ----

void SkyViewController::setJulianDate(double julianDate) {
    // An equal date does nothing, so repeated sets ask for no extra frame.
    if (julianDate == julianDate_) return;
    julianDate_ = julianDate;
    redrawForTime();
}

// The button shows the flag even when it has not changed; only a change asks for a redraw.
void SkyViewController::setNowFlag(bool on) {
    const bool changed = on != nowFlag_;
    nowFlag_ = on;
    if (nowButton) nowButton->setSelected(on);
    if (changed) redrawForTime();
}

void SkyViewController::setDeltaTimePerSecond(double daysPerSecond) {
    // A NaN or infinite rate is ignored. Any nonzero rate turns Now off, because updateDate sets
    // the date to the clock while Now is on and the rate would have no effect.
    if (!std::isfinite(daysPerSecond)) return;
    const bool changed = daysPerSecond != deltaTimePerSecond_;
    deltaTimePerSecond_ = daysPerSecond;
    if (daysPerSecond != 0) setNowFlag(false);
    if (changed) redrawForTime();
}

void SkyViewController::redrawForTime() {
    // A still sky is drawn about once a second; a moment the user chose is not left waiting for that.
    if (metalView) metalView->setNeedsDisplay();
}

double SkyViewController::date() const {
    // Seconds since the reference date: kJulianDateOfReferenceDate + 1 gives kSecondsPerDay.
    return (julianDate_ - kJulianDateOfReferenceDate) * kSecondsPerDay;
}

void SkyViewController::setDate(double secondsSinceReferenceDate) {
    // The date is clamped to the drawn dates before it is set, so a date outside them lands on the
    // nearest end.
    if (!std::isfinite(secondsSinceReferenceDate)) return;
    setJulianDate(
        clampedToDrawnDates(secondsSinceReferenceDate / kSecondsPerDay + kJulianDateOfReferenceDate));
}

// A time the user chose: the date is set, and Now is turned off both on the button and in the
// flag.
void SkyViewController::timeChangedTo(double secondsSinceReferenceDate) {
    setDate(secondsSinceReferenceDate);
    if (nowButton) {
        nowButton->setOn(false);
        nowButton->applyStyle();
    }
    setNowFlag(false);
}

void SkyViewController::didBecomeActive() {
    // With no stored last-active date the difference is taken from 0, which exceeds kAwayTime, so
    // Now turns on.
    const double last = userDefaultsDouble("timeLastActive").value_or(0);
    if (nowJulianDate() - last > kAwayTime) setNowFlag(true);
}

// ---- map mode ----

void SkyViewController::changeMapMode(MapMode mode) {
    // Any change of mode drops the pivot; entering 3D picks a new one below.
    if (mode != mapMode_) pivotObject = nullptr;
    mapMode_ = mode;
    if (mode != MapMode::threeD) return;
    // 3D narrows the field to 30 degrees and pivots about the selection, or the home planet when
    // nothing is selected; with neither, the mode is 3D without a pivot and doTargetObject tries
    // the home planet each frame.
    camera.fieldOfView = kPi / 6;
    pivotObject = selectedObject_ ? selectedObject_ : CelestialObjectPtr(MovingObject::homePlanet());
    if (!pivotObject) return;
    // The pivot is brought to the current date before its position and distance are read; the
    // camera then faces it, with up taken from the scene's z axis across the view, and a zero
    // projection keeps the old up.
    pivotObject->updateToTime(julianDate_);
    pivotDistance = pivotObject->pivotDistance();
    const Vec3d toPivot = pivotObject->position() - camera.position;
    if (toPivot.length() > 0) camera.forward = toPivot.normalized();
    const Vec3d up = Vec3d(0, 0, 1).projectedOntoPlane(camera.forward);
    if (up.length() > 0) camera.up = up.normalized();
    camera.right = camera.forward.cross(camera.up);
    camera.needsUpdate = true;
}

// ---- selection ----

void SkyViewController::setSelectedObject(CelestialObjectPtr object) {
    // Selecting fills and fades in the summary box; clearing also clears trackingObject, so
    // trackObject stops turning the camera to an object no longer shown.
    selectedObject_ = std::move(object);
    if (selectedObject_) {
        if (summaryBoxViewController) {
            summaryBoxViewController->setObject(selectedObject_);
            summaryBoxViewController->update();
            summaryBoxViewController->fadeIn();
        }
    } else {
        trackingObject = nullptr;
        if (summaryBoxViewController) summaryBoxViewController->fadeOut();
    }
}

// ---- horizontal coordinates ----

bool SkyViewController::isAboveHorizon(const Vec3d& position) const {
    // A position that is no place (an orbit without a solution for the date) is above no horizon.
    if (!finite(position)) return false;
    // Only planetarium mode has a horizon; in the other modes, or without a location, every finite
    // position counts as above it.
    if (mapMode_ != MapMode::planetarium) return true;
    auto location = Location::current();
    if (!location) return true;
    const Vec3d observer = observerPositionAtTime(*location, julianDate_);
    // The position is taken relative to the observer, and component 1 of the horizontal
    // coordinates, the altitude, must be positive.
    return location->horizontalCoordinates(position - observer, julianDate_)[1] > 0;
}

void SkyViewController::getHorizontalCoordinates() {
    auto location = Location::current();
    if (!location) return;
    const Vec2d h = location->horizontalCoordinates(camera.forward, julianDate_);
    // A non-finite result leaves the previous azimuth and altitude.
    if (!std::isfinite(h[0]) || !std::isfinite(h[1])) return;
    azimuth = h[0];
    altitude = h[1];
}

void SkyViewController::lookAtPoint(const Vec3d& point) {
    // A point at the camera's own position gives no direction to look along, so it is ignored like
    // a non-finite one.
    if (!finite(point) || (point - camera.position).length() == 0) return;
    camera.lookAt(point);
    getHorizontalCoordinates();
}

void SkyViewController::lookAtObject(const CelestialObjectPtr& object) {
    if (!object) return;
    object->updateToTime(julianDate_);
    lookAtPoint(drawnPosition(*object));
}

Vec3d SkyViewController::drawnPosition(const CelestialObject& object) const {
    // Moving objects are drawn where MovingObjectRenderer places them for this camera and date,
    // which may differ from position(); all other objects at their position.
    if (const auto* body = dynamic_cast<const MovingObject*>(&object))
        return MovingObjectRenderer::drawnPosition(*body, camera.position, julianDate_);
    return object.position();
}

// Builds forward from azimuth and altitude in the horizon frame, whose rows are north, west and
// zenith: azimuth 0 is north and grows toward the east, because west takes the negative sine.
// Example: azimuth pi/2, altitude 0 gives -west, that is east.
void SkyViewController::use_altitude_azimuth() {
    auto location = Location::current();
    if (!location) return;
    const Mat3d h = location->horizonMatrixAtTime(julianDate_);
    const Vec3d north = h.row(0), west = h.row(1), zenith = h.row(2);
    const double ca = std::cos(altitude);
    const Vec3d forward =
        north * (std::cos(azimuth) * ca) + west * (-std::sin(azimuth) * ca) + zenith * std::sin(altitude);
    if (!finite(forward) || forward.length() == 0) return;
    camera.forward = forward.normalized();
    // Up is the zenith seen across the view; looking straight up it vanishes, and the old up is
    // kept.
    const Vec3d up = zenith.projectedOntoPlane(camera.forward);
    if (up.length() > 1e-12) camera.up = up.normalized();
    camera.right = camera.forward.cross(camera.up);
    camera.needsUpdate = true;
}

void SkyViewController::clipAltitudeAzimuthToHorizon() {
    // Wraps the azimuth into [0, 2pi): -0.5 becomes 2pi - 0.5. The altitude stays between the
    // horizon and the zenith.
    azimuth -= 2 * kPi * std::floor(azimuth / (2 * kPi));
    altitude = std::clamp(altitude, 0.0, kPi / 2);
}

void SkyViewController::calculateCompassVectors() {
    // In planetarium the angles steer the camera; in the other modes the camera sets the angles.
    if (mapMode_ == MapMode::planetarium)
        use_altitude_azimuth();
    else
        getHorizontalCoordinates();
}

void SkyViewController::levelHorizon() {
    auto location = Location::current();
    if (!location) return;
    // Rolls the camera so its up points to the zenith as seen across the view, leaving forward as
    // it is.
    const Vec3d up = location->zenithAtTime(julianDate_).projectedOntoPlane(camera.forward);
    if (up.length() < 1e-12) return; // looking straight up or down: keep the roll
    camera.up = up.normalized();
    camera.right = camera.forward.cross(camera.up);
    camera.needsUpdate = true;
}

// ---- life cycle ----

void SkyViewController::viewDidLoad() {
    // Settings load first, so the tracking alert reads the stored flag; a selection made before
    // the view loaded is shown in the summary box.
    loadSettings();
    if (summaryBoxViewController) {
        if (selectedObject_) {
            summaryBoxViewController->setObject(selectedObject_);
            summaryBoxViewController->update();
            summaryBoxViewController->fadeIn();
        }
    }
    alertIfCompassTrackingIsDisabled();
    setupNotifications();
}

void SkyViewController::setupNotifications() {
    // The tokens are reset before the new observers are added; both handlers capture this
    // controller.
    resignObserver_.reset();
    activeObserver_.reset();
    auto& center = NotificationCenter::shared();
    resignObserver_ = ObserverToken(
        center.addMainObserver(::orvella::applicationWillResignActive,
                               [this](const std::string&, const Value&) { applicationWillResignActive(); }));
    activeObserver_ = ObserverToken(
        center.addMainObserver(::orvella::applicationDidBecomeActive,
                               [this](const std::string&, const Value&) { applicationDidBecomeActive(); }));
}

void SkyViewController::setupMetal(gpu::PixelFormat colorPixelFormat,
                                   gpu::PixelFormat depthStencilPixelFormat) {
    // Replaces any previous renderer; until this runs, drawInMTKView draws nothing and
    // updateMetalRenderSettings returns early.
    renderer = std::make_unique<Renderer>(colorPixelFormat, depthStencilPixelFormat);
}

void SkyViewController::viewDidAppear() {
    showRatingDialog();
    startAnimation();
    // One chain of ticks for the controller's life; the rate decides whether they send.
    sampler->averageSamplesPerMinute = 0.1;
    sampler->sample();
    // The buttons are set to the flags as they are now, which loadSettings may have changed.
    if (compassToggleButton) {
        compassToggleButton->setOn(trackingFlag);
        compassToggleButton->applyStyle();
    }
    if (nowButton) {
        nowButton->setOn(nowFlag_);
        nowButton->applyStyle();
    }
}

void SkyViewController::viewWillDisappear() {
    // Stops the clock and sets the sampler's rate to 0 while the view is away.
    stopAnimation();
    sampler->averageSamplesPerMinute = 0;
}

void SkyViewController::startAnimation() {
    // Resuming after a pause restarts the clock, so time spent paused does not advance sky time at
    // the next updateDate.
    if (paused_) restartClock_ = true;
    paused_ = false;
}

void SkyViewController::stopAnimation() {
    // restartClock_ is set here as well, so the next frame after a stop takes no time step.
    paused_ = true;
    restartClock_ = true;
}

void SkyViewController::applicationWillResignActive() {
    stopAnimation();
    // Only the main controller writes settings.
    if (main) saveSettings();
}

void SkyViewController::applicationDidBecomeActive() {
    startAnimation();
    if (main) didBecomeActive();
}

void SkyViewController::showRatingDialog() {
    // After more than three runs, outside screenshot mode, each appearance has a 1 in 30 draw (0
    // of 0..29) to ask the host for a rating.
    if (runCount <= 3 || screenshotMode) return;
    // One generator for all calls, seeded once.
    static std::mt19937 random{std::random_device{}()};
    if (std::uniform_int_distribution<int>(0, 29)(random) == 0 && host.requestRating) host.requestRating();
}

void SkyViewController::toggleTimeControl() {
    if (host.toggleTimeControl) host.toggleTimeControl();
}

// ---- settings ----

void SkyViewController::saveSettings() {
    // Only finite numbers reach the store.
    auto number = [](double v, double fallback) { return Value(std::isfinite(v) ? v : fallback); };
    // Each non-finite number is stored as its default (altitude 18 degrees, azimuth 0, a bad date
    // as now). timeLastActive is now, read by didBecomeActive at the next activation.
    ValueDict values{
        {"altitude", number(altitude, 18 * kDegrees)},
        {"azimuth", number(azimuth, 0)},
        {"trackingFlag", Value(trackingFlag)},
        {"starLimitingMagnitudeParameter", number(starLimitingMagnitudeParameter, 1)},
        {"starLabelsFlag", Value(starLabelsFlag)},
        {"deepSkyLimitingMagnitudeParameter", number(deepSkyLimitingMagnitudeParameter, 0)},
        {"nowFlag", Value(nowFlag_)},
        {"julianDate", number(julianDate_, nowJulianDate())},
        {"infoBarIsHidden", Value(coordinatesViewHidden)},
        {"mapMode", Value(std::int64_t(mapMode_))},
        {"constellationLinesFlag", Value(constellationLinesFlag)},
        {"constellationLabelsFlag", Value(constellationLabelsFlag)},
        {"latinConstellationNamesFlag", Value(latinConstellationNamesFlag)},
        {"constellationArtFlag", Value(constellationArtFlag)},
        {"constellationBoundariesFlag", Value(constellationBoundariesFlag)},
        {"deepSkyAbstractFlag", Value(deepSkyAbstractFlag)},
        {"deepSkyRealisticFlag", Value(deepSkyRealisticFlag)},
        {"deepSkyObjectNames", Value(deepSkyObjectNames)},
        {"planetLabelsFlag", Value(planetLabelsFlag)},
        {"equatorialGridFlag", Value(equatorialGridFlag)},
        {"eclipticGridFlag", Value(eclipticGridFlag)},
        {"galacticGridFlag", Value(galacticGridFlag)},
        {"altazimuthalGridFlag", Value(altazimuthalGridFlag)},
        {"eclipticFlag", Value(eclipticFlag)},
        {"timeLastActive", Value(nowJulianDate())},
    };
    UserDefaults::standard().setValues(values);
    ORV_LOG_INFO("Saved settings");
}

void SkyViewController::loadSettings() {
    // A stored number that is missing or not finite takes the fallback, the same defaults
    // saveSettings stores in its place.
    auto number = [](const char* key, double fallback) {
        auto v = userDefaultsDouble(key);
        return v && std::isfinite(*v) ? *v : fallback;
    };
    auto flag = [](const char* key, bool fallback) { return userDefaultsBool(key).value_or(fallback); };
    altitude = number("altitude", 18 * kDegrees);
    azimuth = number("azimuth", 0);
    // Without a motion sensor tracking stays off, whatever was stored: there is nothing to follow.
    trackingFlag =
        flag("trackingFlag", Orientation::shared().hasCompass()) && Orientation::shared().hasMotionSensor();
    starLimitingMagnitudeParameter = number("starLimitingMagnitudeParameter", 1.0);
    starLabelsFlag = flag("starLabelsFlag", true);
    deepSkyLimitingMagnitudeParameter = number("deepSkyLimitingMagnitudeParameter", 0);
    // A date outside the drawn range is logged and moved to the nearest end; %.10g fits the
    // 32-character buffer.
    julianDate_ = number("julianDate", nowJulianDate());
    if (clampedToDrawnDates(julianDate_) != julianDate_) {
        char stored[32];
        std::snprintf(stored, sizeof stored, "%.10g", julianDate_);
        ORV_LOG_WARNING(std::string("The stored date (JD ") + stored +
                        ") is outside the dates the sky is drawn for; using the nearest one");
        julianDate_ = clampedToDrawnDates(julianDate_);
    }
    coordinatesViewHidden = flag("infoBarIsHidden", false);
    // The host hears the stored info bar state as soon as it is read.
    if (host.coordinatesViewHiddenChanged) host.coordinatesViewHiddenChanged(coordinatesViewHidden);
    // A missing mode reads as 0, planetarium.
    mapMode_ = mapModeFromRaw(userDefaultsInteger("mapMode").value_or(0));
    constellationLinesFlag = flag("constellationLinesFlag", true);
    constellationLabelsFlag = flag("constellationLabelsFlag", true);
    // The first two letters of the translation language decide the default for Latin constellation
    // names: on for en and pt, off otherwise, until a value is stored.
    const std::string language = Translate::translateLanguage().substr(0, 2);
    latinConstellationNamesFlag = flag("latinConstellationNamesFlag", language == "en" || language == "pt");
    constellationArtFlag = flag("constellationArtFlag", true);
    constellationBoundariesFlag = flag("constellationBoundariesFlag", false);
    deepSkyAbstractFlag = flag("deepSkyAbstractFlag", false);
    deepSkyRealisticFlag = flag("deepSkyRealisticFlag", true);
    deepSkyObjectNames = flag("deepSkyObjectNames", true);
    planetLabelsFlag = flag("planetLabelsFlag", true);
    equatorialGridFlag = flag("equatorialGridFlag", true);
    eclipticGridFlag = flag("eclipticGridFlag", false);
    galacticGridFlag = flag("galacticGridFlag", false);
    altazimuthalGridFlag = flag("altazimuthalGridFlag", false);
    eclipticFlag = flag("eclipticFlag", true);
    // Now is set after the date, so a stored Now replaces the stored date at the next frame;
    // didBecomeActive then turns Now on if the app was away longer than kAwayTime.
    setNowFlag(flag("nowFlag", true));
    didBecomeActive();
}

// ---- the frame ----

void SkyViewController::drawInMTKView(MetalView& view) {
    // update runs first, so the state advances even when there is no pass or renderer to draw
    // with.
    update();
    auto pass = view.currentRenderPassDescriptor();
    // Each missing piece ends the frame without drawing or presenting, and updateFPS counts only
    // committed frames.
    if (!pass || !renderer || !renderer->commandQueue) return;
    auto commands = renderer->commandQueue->makeCommandBuffer();
    if (!commands) return;
    auto encoder = commands->makeRenderCommandEncoder(*pass);
    if (!encoder) return;
    // The renderer gets a copy of the camera with wider clip planes and the view's current pixel
    // size; the controller's own camera keeps its zNear and zFar.
    const Camera drawing = drawingCamera();
    renderer->draw(*encoder, drawing);
    // The commands are committed before the drawable is presented.
    commands->commit();
    view.presentDrawable();
    updateFPS();
}

Camera SkyViewController::drawingCamera() const {
    Camera c = camera;
    c.zNear = 0.01;
    c.zFar = 1e5;
    if (metalView) {
        c.scaleFactor = metalView->contentScaleFactor;
        // Pixel size is points times scale: a 400 by 300 point view at scale 2 gives 800 by 600.
        c.screenWidth = metalView->boundsSize[0] * c.scaleFactor;
        c.screenHeight = metalView->boundsSize[1] * c.scaleFactor;
    }
    c.needsUpdate = true;
    return c;
}

void SkyViewController::update() {
    ++counter;
    updateViewportSize();
    // The date advances before objects move and the camera is placed, so the whole frame uses one
    // date.
    updateDate();

    auto location = Location::current();
    // With the location manager in use, its latest fix (degrees) replaces the location (radians);
    // without a fix the location stays as it was.
    if (location && location->useLocationManager) {
        if (auto fix = LocationManager::shared().location())
            location->setWithLongitude(fix->longitude * kDegrees, fix->latitude * kDegrees);
    }

    MovingObject::updateAllToTime(julianDate_);

    // Outside 3D the camera stands at the observer; in 3D doTargetObject places it relative to the
    // pivot.
    if (mapMode_ != MapMode::threeD && location) {
        camera.position = observerPositionAtTime(*location, julianDate_);
        camera.needsUpdate = true;
    }

    if (mapMode_ == MapMode::planetarium) {
        // The angles are clipped to the visible half of the sky only when the device is not
        // steering; the camera is then rebuilt from them.
        if (!followsDevice()) clipAltitudeAzimuthToHorizon();
        use_altitude_azimuth();
    } else {
        getHorizontalCoordinates();
    }

    // Order matters: tracking turns the camera and rereads the angles, levelling removes roll, a
    // steering device overrides both, and the 3D pivot finally moves the camera's position.
    trackObject();
    if (!followsDevice() && mapMode_ == MapMode::planetarium) levelHorizon();
    trackOrientation();
    doTargetObject();

    // (counter & 3) == 0 holds on every fourth update: counter 4, 8, 12.
    if ((counter & 3) == 0 && summaryBoxViewController && !summaryBoxViewController->isHidden())
        summaryBoxViewController->update();

    // The limits are computed before updateMetalRenderSettings copies them into the renderer.
    automaticLimitingMagnitudes();
    if (host.updateInfoBar && location)
        host.updateInfoBar(*location, julianDate_, camera.forward, framesPerSecond());
    updateMetalRenderSettings();
}

void SkyViewController::updateViewportSize() {
    if (!metalView) return;
    camera.scaleFactor = metalView->contentScaleFactor;
    camera.screenWidth = metalView->boundsSize[0] * camera.scaleFactor;
    camera.screenHeight = metalView->boundsSize[1] * camera.scaleFactor;
    camera.needsUpdate = true;
}

void SkyViewController::updateDate() {
    // previousTime keeps the last frame's time, so sky time advances by the real time between
    // frames.
    previousTime = currentTime;
    currentTime = mediaTime();
    // Sky time at a chosen speed counts from the first frame, and again from the first frame after a
    // pause; the time before it is not sky time.
    if (restartClock_) {
        previousTime = currentTime;
        restartClock_ = false;
    }
    if (nowFlag_) {
        julianDate_ = nowJulianDate();
    } else {
        // Example: at 1 day per second with frames 0.016 s apart, the date moves 0.016 days. A
        // non-finite result keeps the old date.
        const double advanced = julianDate_ + deltaTimePerSecond_ * (currentTime - previousTime);
        if (std::isfinite(advanced)) julianDate_ = advanced;
        // The running clock stops at either end of the dates the sky is drawn for, and says so.
        if (clampedToDrawnDates(julianDate_) != julianDate_) {
            // The rate drops to 0 so the next frame does not push past the end again; the
            // announcement names the end from the clamped date.
            julianDate_ = clampedToDrawnDates(julianDate_);
            deltaTimePerSecond_ = 0;
            if (host.announce)
                host.announce(localizedString(julianDate_ == kLatestJulianDate ? kClockStoppedAtLatest
                                                                               : kClockStoppedAtEarliest));
        }
    }
}

void SkyViewController::automaticLimitingMagnitudes() {
    // Widths are in points. Example: 320 points wide with a right-angle field gives b = 0, d =
    // 2.042825 × log10(102400 / 0.2929) ≈ 11.32, so deep ≈ 5.82 and star ≈ 5.32 before the user's
    // parameters are added; a narrower field raises both. The float casts round to single
    // precision.
    const double scale = camera.scaleFactor > 0 ? camera.scaleFactor : 1;
    const double w = camera.screenWidth / scale;
    const double fov = camera.fieldOfView;
    const double b = (w - 320) * 0.00179;
    const double d = 2.042825 * std::log10(w * w / (1 - std::cos(fov / 2)));
    const double deep = double(float(d - (b + 5.5)));
    const double star = double(float(d - (b + 6)));
    if (!std::isfinite(deep) || !std::isfinite(star)) return;
    deepSkyLimitingMagnitude = deepSkyLimitingMagnitudeParameter + deep;
    starLimitingMagnitude = starLimitingMagnitudeParameter + star;
}

void SkyViewController::updateMetalRenderSettings() {
    // Without a renderer the switches stay only in the controller; every frame copies them all
    // again.
    if (!renderer) return;
    auto& o = renderer->options;
    o.altazimuthalGrid = altazimuthalGridFlag;
    o.constellationArt = constellationArtFlag;
    o.constellationBoundaries = constellationBoundariesFlag;
    o.constellationLabels = constellationLabelsFlag;
    o.constellationLines = constellationLinesFlag;
    o.deepSkyObjectLimitingMagnitude = deepSkyLimitingMagnitude;
    o.deepSkyLabels = deepSkyObjectNames;
    o.deepSkyRealisticImages = deepSkyRealisticFlag;
    o.deepSkySymbols = deepSkyAbstractFlag;
    o.ecliptic = eclipticFlag;
    o.eclipticGrid = eclipticGridFlag;
    o.equatorialGrid = equatorialGridFlag;
    o.galacticGrid = galacticGridFlag;
    // Meteor showers have no switch here; they are on in every frame.
    o.meteorShowers = true;
    o.starLabels = starLabelsFlag;
    o.starLimitingMagnitude = starLimitingMagnitude;
    o.t = julianDate_;
    o.observer = Location::current();
    o.selectedObject = selectedObject_;
    o.redModeFlag = Styles::useRedMode();
    o.planetLabelsFlag = planetLabelsFlag;
    // The horizon is drawn only in planetarium mode.
    o.horizon = mapMode_ == MapMode::planetarium;
}

void SkyViewController::updateFPS() {
    auto& rate = frameRate();
    const double t = mediaTime();
    // About once a second the frames counted over the elapsed time become fps: 58 frames over 1.02
    // s give about 56.9.
    if (t - rate.lastMeasurement > 1) {
        rate.fps = double(rate.frames) / (t - rate.lastMeasurement);
        rate.frames = 0;
        rate.lastMeasurement = t;
    }
    // The frame is counted after the check, so it belongs to the interval that starts now.
    ++rate.frames;
}

double SkyViewController::framesPerSecond() {
    return frameRate().fps;
}

bool SkyViewController::needsFullFrameRate() const {
    // Each cause returns true on its own; moved_ is only ever set to true, so after the first
    // input only the time since the last one decides here.
    if (moved_ && mediaTime() - lastInteraction_ < kInteractionHold) return true;
    if (targetPivotObject) return true;
    if (trackingFlag && Orientation::shared().validDeviceMotionAttitude()) return true;
    // Sky time faster than the clock (one day per day is the clock's own pace).
    if (!nowFlag_ && std::abs(deltaTimePerSecond_) > 1.0001 / kSecondsPerDay) return true;
    // The sky is not whole yet: the next frame draws more of it.
    if (renderer && renderer->lastFrame().pending) return true;
    return false;
}

void SkyViewController::noteInteraction() {
    // Every touch, pan and pinch comes through here, keeping the full rate for kInteractionHold.
    moved_ = true;
    lastInteraction_ = mediaTime();
}

// ---- touches ----

void SkyViewController::touchesBeganWithView(MetalView&, const std::vector<Touch>& touches,
                                             const TouchEvent&) {
    if (touches.empty()) return;
    // Only the first touch's start is kept; touchesEndedWithView judges a tap against it.
    firstTouch = touches[0].location;
    noteInteraction();
}

void SkyViewController::touchesMovedWithView(MetalView& view, const std::vector<Touch>& touches,
                                             const TouchEvent&) {
    if (touches.empty()) return;
    noteInteraction();
    if (touches.size() == 1) {
        // One touch pans by its movement in normalised units.
        panWithDelta(normalised(touches[0].location, view) - normalised(touches[0].previousLocation, view));
        return;
    }
    const Vec2d c0 = normalised(touches[0].location, view), c1 = normalised(touches[1].location, view);
    const Vec2d p0 = normalised(touches[0].previousLocation, view),
                p1 = normalised(touches[1].previousLocation, view);
    // Two touches: the ratio of their distances zooms and the turn of the line between them rolls;
    // only the first two count. Example: fingers going from 0.2 to 0.3 apart give ratio 1.5.
    // Touches that started at one place give an infinite or NaN ratio, which pinchWithRatio
    // rejects.
    const double ratio = (c1 - c0).length() / (p1 - p0).length();
    // Adding pi, wrapping into [0, 2pi) and subtracting pi puts the turn in [-pi, pi): a turn of
    // 350 degrees becomes -10.
    double angle = std::atan2(c1[1] - c0[1], c1[0] - c0[0]) - std::atan2(p1[1] - p0[1], p1[0] - p0[0]) + kPi;
    angle -= 2 * kPi * std::floor(angle / (2 * kPi));
    pinchWithRatio(ratio, angle - kPi);
}

void SkyViewController::touchesEndedWithView(MetalView& view, const std::vector<Touch>& touches,
                                             const TouchEvent&) {
    if (touches.empty()) return;
    const Vec2d p = touches[0].location;
    // A touch that ends more than kTapDistance points from where the first began is a drag and
    // selects nothing.
    if ((p - firstTouch).length() > kTapDistance) return;
    const double w = view.boundsSize[0] > 0 ? view.boundsSize[0] : 1;
    const double h = view.boundsSize[1] > 0 ? view.boundsSize[1] : 1;
    // The tap goes in as fractions of the view, y still downward; objectAt turns it into pixels
    // with y upward.
    selectObjectAt(Vec2d(p[0] / w, p[1] / h));
}

void SkyViewController::panWithDelta(const Vec2d& d) {
    if (!std::isfinite(d[0]) || !std::isfinite(d[1])) return;
    noteInteraction();
    const double fov = camera.fieldOfView;
    double a = 0, b = 0;
    switch (mapMode_) {
    case MapMode::planetarium: {
        // s widens horizontal drags high in the sky, where a circle of azimuth is short: 1 / cos
        // of the altitude less a quarter of the field, capped at 10. Example: altitude 60 degrees
        // with a 40 degree field gives 1 / cos 50° ≈ 1.56.
        const double s = std::min(1 / std::cos(std::max(altitude - fov / 4, 0.0)), 10.0);
        // When the device steers, only its azimuth offset moves, and only in the reference frames
        // with an arbitrary x axis.
        if (!followsDevice()) {
            azimuth -= fov * d[0] * s;
            altitude -= fov * d[1];
        } else {
            const auto frame = Orientation::shared().motionManager().attitudeReferenceFrame();
            if (frame == AttitudeReferenceFrame::xArbitraryZVertical ||
                frame == AttitudeReferenceFrame::xArbitraryCorrectedZVertical)
                Orientation::shared().azimuthParameter -= fov * d[0] * s;
        }
        // Every planetarium drag ends with the altitude capped at kMaximumDragAltitude.
        altitude = std::min(altitude, kMaximumDragAltitude);
        return;
    }
    // The other modes turn the camera frame itself: by a about right, then by b about the new up;
    // the 3D signs are the reverse of the whole map's, and a steering device blocks 3D panning.
    case MapMode::wholeMap:
        a = -(d[1] * fov);
        b = d[0] * fov;
        break;
    case MapMode::threeD:
        if (followsDevice()) return;
        a = d[1] * fov;
        b = -(d[0] * fov);
        break;
    }
    // forward is rebuilt as up × right after the tilt so the three stay orthogonal, then turned,
    // and right is rebuilt from the result.
    camera.up = (rotationMatrix(camera.right, a) * camera.up).normalized();
    camera.forward = camera.up.cross(camera.right);
    camera.forward = (rotationMatrix(camera.up, b) * camera.forward).normalized();
    camera.right = camera.forward.cross(camera.up);
    camera.needsUpdate = true;
}

double SkyViewController::minimumFieldOfView() const {
    // The narrowest field grows with the pixel width: 0.01 degree at 768 pixels, 0.02 at 1536.
    return camera.screenWidth * 0.01 / 768 * kDegrees;
}

void SkyViewController::pinchWithRatio(double ratio, double angle) {
    // Two touches at one place, or a gesture that reports nonsense: nothing to do.
    if (!std::isfinite(ratio) || ratio <= 0 || !std::isfinite(angle)) return;
    noteInteraction();
    // The roll is applied before the zoom and has no limit.
    camera.up = rotationMatrix(camera.forward, angle) * camera.up;
    camera.right = camera.forward.cross(camera.up);
    camera.needsUpdate = true;
    // Only zooming in is limited per event; a ratio below 1 zooms out by any amount. Example:
    // field 0.5 with ratio 2 becomes 0.5 / 1.2 ≈ 0.417, then is held between minimumFieldOfView
    // and a right angle; in 3D the pivot distance divides instead.
    const double r = std::min(ratio, kMaximumZoomStep);
    if (mapMode_ == MapMode::threeD) {
        pivotDistance = pivotDistance / r;
    } else {
        const double fov = camera.fieldOfView / r;
        camera.fieldOfView = std::min(std::max(fov, minimumFieldOfView()), kPi / 2);
    }
}

CelestialObjectPtr SkyViewController::objectAt(const Vec2d& tap) const {
    const Camera c = camera;
    // Tap fractions become pixels with y flipped upward: (0.5, 0.25) on 800 by 600 pixels gives
    // (400, 450). The float casts round the point to single precision.
    const double x = double(float(tap[0] * c.screenWidth));
    const double y = double(float((1 - tap[1]) * c.screenHeight));
    // The touch radius is in points and is scaled to pixels here.
    const double radius = c.scaleFactor * objectTouchRadius;

    // Stars come first; the deep sky search receives the star found so far, and its result
    // replaces it only when it is a CelestialObject.
    CelestialObjectPtr best = Star::starAtScreenPoint(c, x, y, radius, starLimitingMagnitude);
    if (deepSkyAbstractFlag || deepSkyRealisticFlag) {
        if (auto db = deepSkyObjectDatabase()) {
            auto found = db->objectAtScreenPoint(c, std::dynamic_pointer_cast<CatalogObject>(best), x, y,
                                                 radius, deepSkyLimitingMagnitude);
            if (auto object = std::dynamic_pointer_cast<CelestialObject>(found)) best = object;
        }
    }
    // Solar system bodies and meteor showers then win only with a strictly higher priority than
    // the best so far; with no best yet the bar is 0.
    float priority = best ? best->selectionPriority(c) : 0.0f;

    auto consider = [&](const CelestialObjectPtr& o) {
        if (!o) return;
        const Vec3d p = o->position();
        // Objects behind the camera are skipped before their screen point is taken; the negated
        // less-than also rejects a NaN distance.
        if (c.forward.dot(p - c.position) <= 0) return;
        const Vec2d s = o->screenPoint(c);
        if (!((s - Vec2d(x, y)).length() < radius)) return;
        const float q = o->selectionPriority(c);
        if (q > priority) {
            best = o;
            priority = q;
        }
    };
    for (auto* list : {&MovingObject::planets(), &MovingObject::moons(), &MovingObject::satellites(),
                       &MovingObject::asteroids(), &MovingObject::comets()})
        for (const auto& o : *list)
            consider(o);
    // Meteor showers are candidates only while the camera is within kMeteorShowerPickDistance of
    // the home planet.
    if (auto home = MovingObject::homePlanet();
        home && (c.position - home->position()).length() < kMeteorShowerPickDistance)
        for (const auto& o : MeteorShower::meteorShowers())
            consider(o);
    return best;
}

void SkyViewController::selectObjectAt(const Vec2d& tap) {
    auto best = objectAt(tap);
    // A tap on nothing changes nothing; a tap on the selected object deselects it, and any other
    // object replaces it, with the host playing a different sound for each when sound is on.
    if (!best) return;
    if (sameObject(best, selectedObject_)) {
        if (soundFlag && host.playSystemSound) host.playSystemSound(1103);
        setSelectedObject(nullptr);
    } else {
        if (soundFlag && host.playSystemSound) host.playSystemSound(1104);
        setSelectedObject(best);
    }
}

void SkyViewController::selectAndLookAt(const CelestialObjectPtr& object) {
    setSelectedObject(object);
    if (!object) return;
    object->updateToTime(julianDate_);
    lookAtPoint(drawnPosition(*object));
}

void SkyViewController::trackObject() {
    // Tracking steers the camera only outside 3D, where the pivot controls it instead.
    if (!trackingObject || mapMode_ == MapMode::threeD) return;
    trackingObject->updateToTime(julianDate_);
    lookAtPoint(drawnPosition(*trackingObject));
}

void SkyViewController::goToTargetWithObject(const CelestialObjectPtr& object, bool animated) {
    if (!object) return;
    // With a pivot already set and animation asked for, the object becomes the target of a
    // transition that doTargetObject runs; otherwise it becomes the pivot at once.
    if (pivotObject && animated) {
        targetPivotObject = object;
        targetPivotDistance = object->pivotDistance();
        transitParameter = 0;
    } else {
        pivotObject = object;
        pivotDistance = object->pivotDistance();
    }
}

void SkyViewController::doTargetObject() {
    if (mapMode_ != MapMode::threeD) return;
    // Without a pivot the home planet is used, at eight times its largest radius, or at
    // kDefaultPivotDistance when it has no positive radii.
    if (!pivotObject) {
        pivotObject = MovingObject::homePlanet();
        pivotDistance = kDefaultPivotDistance;
        if (pivotObject) {
            if (auto radii = pivotObject->radii()) {
                const double largest = std::max({(*radii)[0], (*radii)[1], (*radii)[2]});
                if (largest > 0) pivotDistance = 8 * largest;
            }
        }
    }
    if (!pivotObject) return;
    // A transition slides the camera between the two objects and blends the distances, with a
    // stepping by 0.02 each frame; after about fifty frames a passes 1 and the target becomes the
    // pivot.
    if (targetPivotObject) {
        const double a = transitParameter;
        if (a > 1) {
            pivotObject = targetPivotObject;
            pivotDistance = targetPivotDistance;
            targetPivotObject = nullptr;
            return;
        }
        const Vec3d p0 = pivotObject->position(), p1 = targetPivotObject->position();
        const double dist = (1 - a) * pivotDistance + a * targetPivotDistance;
        camera.position = p0 * (1 - a) + p1 * a - camera.forward * dist;
        camera.needsUpdate = true;
        transitParameter = a + 0.02;
        return;
    }
    // Otherwise the camera stands pivotDistance behind the pivot along forward, so the pivot is at
    // the centre of the view.
    camera.position = pivotObject->position() - camera.forward * pivotDistance;
    camera.needsUpdate = true;
}

// ---- orientation and compass ----

void SkyViewController::trackOrientation() {
    if (!followsDevice()) return;
    auto& orientation = Orientation::shared();
    orientation.updateVectors();
    auto location = Location::current();
    if (!location) return;
    const Mat3d h = location->horizonMatrixAtTime(julianDate_);
    const Vec3d north = h.row(0), west = h.row(1), zenith = h.row(2);
    // M has rows east, north, zenith; its inverse (the transpose) turns components into scene vectors.
    const Mat3d inverse = Mat3d::withRows(west * -1.0, north, zenith).transposed();
    // The view looks along the device's negative z axis, and its up is the device's y axis.
    const Vec3d forward = (inverse * orientation.deviceZ) * -1.0;
    const Vec3d up = inverse * orientation.deviceY;
    // A degenerate attitude leaves the camera as it was; accepted vectors are used as given,
    // without normalising.
    if (!finite(forward) || forward.length() < 1e-12 || up.length() < 1e-12) return;
    camera.forward = forward;
    camera.up = up;
    camera.right = camera.forward.cross(camera.up);
    camera.needsUpdate = true;
    getHorizontalCoordinates();
}

void SkyViewController::toggleCompass() {
    // Turning on needs no confirmation; turning off asks first unless the user chose not to be
    // asked again.
    if (!trackingFlag) {
        enableCompass();
        return;
    }
    if (userDefaultsBool("shouldConfirmCompassDisable").value_or(true))
        confirmCompassDisable();
    else
        disableCompass();
}

void SkyViewController::enableCompass() {
    // Without a sensor the view stays with the mouse and the keys, and the button stays off.
    if (!Orientation::shared().hasMotionSensor()) {
        if (host.announce) host.announce(localizedString("This computer has no orientation sensor"));
        setCompassTracking(false);
        return;
    }
    if (host.announce) host.announce(localizedString("Motion tracking is enabled"));
    setCompassTracking(true);
}

void SkyViewController::disableCompass() {
    if (host.announce) host.announce(localizedString("Motion tracking is disabled"));
    setCompassTracking(false);
}

void SkyViewController::confirmCompassDisable() {
    // A host with no confirmation disables at once; the confirmation's second action also stores
    // that it is not to ask again.
    if (!host.confirmCompassDisable) {
        disableCompass();
        return;
    }
    host.confirmCompassDisable([this] { disableCompass(); },
                               [this] {
                                   UserDefaults::standard().set("shouldConfirmCompassDisable", Value(false));
                                   disableCompass();
                               });
}

void SkyViewController::alertIfCompassTrackingIsDisabled() {
    if (trackingFlag || !host.announce) return;
    // With no motion sensor (most desktops) tracking is off as a rule, not by a choice to be reminded of:
    // it is said at the first start, while the switch is at its default, and not again at every start.
    const Orientation& orientation = Orientation::shared();
    const bool sensor = orientation.hasCompass() || orientation.hasGyroscope();
    // A stored trackingFlag key is the sign that this is not the first start.
    if (!sensor && userDefaultsBool("trackingFlag").has_value()) return;
    host.announce(localizedString("Motion tracking is disabled"));
}

bool SkyViewController::followsDevice() const {
    // Needs both the switch and a motion sensor, so a stored flag on a machine without a sensor
    // does not steer the camera.
    return trackingFlag && Orientation::shared().hasMotionSensor();
}

void SkyViewController::setCompassTracking(bool on) {
    // Sets the flag and the button without checking for a sensor; enableCompass does that check.
    trackingFlag = on;
    if (compassToggleButton) {
        compassToggleButton->setOn(on);
        compassToggleButton->applyStyle();
    }
}

// ---- bookmarks ----

Bookmark SkyViewController::makeBookmark() const {
    Bookmark b;
    b.name = "";
    b.version = 1;
    if (auto location = Location::current()) {
        // Angles go out in degrees and vectors as three-number lists; applyBookmark reads the same
        // layout back.
        b.longitude = location->longitude / kDegrees;
        b.latitude = location->latitude / kDegrees;
    }
    b.julianDate = julianDate_;
    b.position = listOf(camera.position);
    b.forward = listOf(camera.forward);
    b.up = listOf(camera.up);
    b.right = listOf(camera.right);
    b.fieldOfView = camera.fieldOfView;
    b.altitude = altitude;
    b.azimuth = azimuth;
    b.mapMode = std::int64_t(mapMode_);
    b.starLimitingMagnitudeParameter = starLimitingMagnitudeParameter;
    b.starLimitingMagnitude = starLimitingMagnitude;
    b.starLabelsFlag = starLabelsFlag;
    b.constellationLinesFlag = constellationLinesFlag;
    b.constellationLabelsFlag = constellationLabelsFlag;
    b.constellationArtFlag = constellationArtFlag;
    b.constellationBoundariesFlag = constellationBoundariesFlag;
    b.deepSkyLimitingMagnitudeParameter = deepSkyLimitingMagnitudeParameter;
    b.deepSkyAbstractFlag = deepSkyAbstractFlag;
    b.deepSkyRealisticFlag = deepSkyRealisticFlag;
    b.deepSkyObjectNames = deepSkyObjectNames;
    b.equatorialGridFlag = equatorialGridFlag;
    b.eclipticGridFlag = eclipticGridFlag;
    b.galacticGridFlag = galacticGridFlag;
    b.altazimuthalGridFlag = altazimuthalGridFlag;
    b.eclipticFlag = eclipticFlag;
    b.autoOrientFlag = trackingFlag;
    b.pivotDistance = pivotDistance;
    // Objects are kept by identifier, so applyBookmark finds them again with findByUniqueId.
    if (selectedObject_) b.selectedObjectId = selectedObject_->uniqueId();
    if (pivotObject) b.pivotObjectId = pivotObject->uniqueId();
    return b;
}

void SkyViewController::applyBookmark(const Bookmark& b) {
    // Every non-finite number leaves the current value in place.
    auto keep = [](double v, double current) { return std::isfinite(v) ? v : current; };
    if (auto location = Location::current()) {
        // The bookmark fixes the location, so update stops taking fixes from the location manager,
        // even when the bookmark's coordinates are not finite.
        location->useLocationManager = false;
        if (std::isfinite(b.longitude) && std::isfinite(b.latitude))
            location->setWithLongitude(b.longitude * kDegrees, b.latitude * kDegrees);
    }
    // The date is clamped and Now turned off, so the bookmark's moment holds.
    julianDate_ = clampedToDrawnDates(keep(b.julianDate, julianDate_));
    setNowFlag(false);
    redrawForTime();
    if (nowButton) {
        nowButton->setOn(false);
        nowButton->applyStyle();
    }

    camera.position = bookmarkVector(b.position).value_or(Vec3d(0, 0, 0));
    Vec3d forward = bookmarkVector(b.forward).value_or(Vec3d(0, 0, -1));
    // A forward of no length becomes -z before it is normalised.
    if (forward.length() < 1e-12) forward = Vec3d(0, 0, -1);
    forward = forward.normalized();
    Vec3d up = bookmarkVector(b.up).value_or(Vec3d(0, 1, 0));
    // An up vector along forward (or of no length) gives no screen orientation: rebuild it from the
    // axis least aligned with forward.
    if (up.projectedOntoPlane(forward).length() < 1e-9 * std::max(up.length(), 1e-300)) {
        // Example: forward (0, 0, 1) rebuilds up from the y axis; a forward whose z is under 0.9
        // in size uses the z axis.
        const Vec3d axis = std::abs(forward[2]) < 0.9 ? Vec3d(0, 0, 1) : Vec3d(0, 1, 0);
        up = axis.projectedOntoPlane(forward).normalized();
    }
    camera.forward = forward;
    camera.up = up;
    camera.right = camera.forward.cross(camera.up);
    // The field is held to the same limits as a pinch.
    if (std::isfinite(b.fieldOfView))
        camera.fieldOfView = std::min(std::max(b.fieldOfView, minimumFieldOfView()), kPi / 2);
    camera.needsUpdate = true;

    altitude = keep(b.altitude, altitude);
    azimuth = keep(b.azimuth, azimuth);
    // An unknown stored mode becomes planetarium.
    mapMode_ = mapModeFromRaw(b.mapMode);

    starLimitingMagnitudeParameter = keep(b.starLimitingMagnitudeParameter, starLimitingMagnitudeParameter);
    starLimitingMagnitude = keep(b.starLimitingMagnitude, starLimitingMagnitude);
    starLabelsFlag = b.starLabelsFlag;
    constellationLinesFlag = b.constellationLinesFlag;
    constellationLabelsFlag = b.constellationLabelsFlag;
    constellationArtFlag = b.constellationArtFlag;
    constellationBoundariesFlag = b.constellationBoundariesFlag;
    deepSkyLimitingMagnitudeParameter =
        keep(b.deepSkyLimitingMagnitudeParameter, deepSkyLimitingMagnitudeParameter);
    deepSkyAbstractFlag = b.deepSkyAbstractFlag;
    deepSkyRealisticFlag = b.deepSkyRealisticFlag;
    deepSkyObjectNames = b.deepSkyObjectNames;
    equatorialGridFlag = b.equatorialGridFlag;
    eclipticGridFlag = b.eclipticGridFlag;
    galacticGridFlag = b.galacticGridFlag;
    altazimuthalGridFlag = b.altazimuthalGridFlag;
    eclipticFlag = b.eclipticFlag;

    // Tracking goes off, so the device does not turn the camera away from the bookmarked view.
    trackingFlag = false;
    pivotDistance = keep(b.pivotDistance, pivotDistance);
    // An identifier that finds nothing clears the selection or pivot, and any transition in
    // progress is cancelled.
    setSelectedObject(b.selectedObjectId ? CelestialObject::findByUniqueId(b.selectedObjectId) : nullptr);
    pivotObject = b.pivotObjectId ? CelestialObject::findByUniqueId(b.pivotObjectId) : nullptr;
    targetPivotObject = nullptr;
    camera.needsUpdate = true;
}

} // namespace orvella
