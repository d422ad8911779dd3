#pragma once
// The one sky view: the displayed moment and the speed of sky time, the camera, the map mode, the
// display switches, the limiting magnitudes and the selection, with the per-frame update that moves all
// of them and draws the frame through the renderer. Plain C++ (no widgets): the window's GL view
// (SkyView) forwards frames and touches to it, and the main screen attaches its buttons, card and info
// bar through the small interfaces below. Everything here runs on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Bookmark.h"
#include "app/SummaryCard.h"
#include "foundation/Vec.h"
#include "platform/NotificationCenter.h"
#include "render/Camera.h"
#include "render/MetalView.h"
#include "render/Renderer.h"
#include "sky/CelestialObject.h"
#include "sky/SkyViewState.h"

namespace orvella {

class Location;
class SampledSkyView;
class SkyViewSampler;

// A toggle button of the main screen as the sky view drives it (the now and compass buttons).
class SkyViewButton {
public:
    virtual ~SkyViewButton() = default;
    virtual void setSelected(bool selected) = 0;
    virtual void setOn(bool on) = 0;
    // Restyles the button after its state changed.
    virtual void applyStyle() = 0;
};

class SkyViewController : public SkyViewState, public TouchDelegate {
public:
    // The radius of the tap search, points.
    static constexpr double objectTouchRadius = 30;
    // The highest altitude a drag reaches: 90 degrees less 0.01 degree.
    static constexpr double kMaximumDragAltitude = 1.5706217938696971;
    // Meteor-shower radiants can be tapped within this distance of the home body (0.01 AU), light-years.
    static constexpr double kMeteorShowerPickDistance = 1.5812507409820659e-7;

    // What the controller asks of the window around it. Every member may be left empty.
    struct Host {
        // Shows a short message over the sky ("Motion tracking is disabled").
        std::function<void(const std::string&)> announce;
        // Plays a system sound by identifier (1103 deselect, 1104 select).
        std::function<void(int)> playSystemSound;
        // Asks whether to turn compass tracking off: the alert "Compass" with "Cancel", "Disable tracking"
        // and "Don't ask again"; the two actions call back.
        std::function<void(std::function<void()> disable, std::function<void()> dontAskAgain)>
            confirmCompassDisable;
        // The info bar's per-frame refresh.
        std::function<void(const Location&, double julianDate, const Vec3d& forward, double fps)>
            updateInfoBar;
        // Shows or hides the time panel.
        std::function<void()> toggleTimeControl;
        // Whether the time panel is shown.
        std::function<bool()> timeControlShown;
        // The coordinates panel's hidden state changed (loaded from the settings).
        std::function<void(bool hidden)> coordinatesViewHiddenChanged;
        // The platform store's rating prompt.
        std::function<void()> requestRating;
    };

    explicit SkyViewController(bool main = false);
    ~SkyViewController() override;
    SkyViewController(const SkyViewController&) = delete;
    SkyViewController& operator=(const SkyViewController&) = delete;

    // Made on first read with main set, and installed as the object model's sky view state.
    static std::shared_ptr<SkyViewController> shared();
    // Replaces the shared controller (start-up installs its own) and installs it as SkyViewState.
    static void setShared(std::shared_ptr<SkyViewController> controller);

    Host host;

    // ---- SkyViewState ----
    double julianDate() const override { return julianDate_; }
    Vec3d cameraPosition() const override { return camera.position; }
    Vec3d cameraUp() const override { return camera.up; }
    MapMode mapMode() const override { return mapMode_; }
    // True in every mode but the planetarium; there, whether the point is above the observer's horizon.
    bool isAboveHorizon(const Vec3d& position) const override;
    bool latinConstellationNames() const override { return latinConstellationNamesFlag; }

    // ---- time ----
    // A change of the moment or of the clock's run is drawn at the next frame, however slowly a still
    // sky is drawn otherwise (the view is asked for a frame).
    // Writes the displayed moment (the next frame puts the clock back while nowFlag is on).
    void setJulianDate(double julianDate);
    bool nowFlag() const { return nowFlag_; }
    // Also selects or deselects the now button.
    void setNowFlag(bool on);
    // Days of sky time per real second while nowFlag is off; any value other than 0 turns nowFlag off.
    double deltaTimePerSecond() const { return deltaTimePerSecond_; }
    void setDeltaTimePerSecond(double daysPerSecond);
    // What the sky view says when its running clock reaches an end of the dates the sky is drawn for
    // (kEarliestJulianDate, kLatestJulianDate) and stops there.
    static constexpr const char* kClockStoppedAtLatest =
        "The clock stopped at AD 3000, the last date the sky is drawn for";
    static constexpr const char* kClockStoppedAtEarliest =
        "The clock stopped at 3000 BC, the first date the sky is drawn for";
    // Seconds since 2001-01-01 00:00:00 UTC of the displayed moment, and its setter (nowFlag unchanged).
    double date() const;
    void setDate(double secondsSinceReferenceDate);
    // The time panel's choice: sets the moment, turns the now button off and nowFlag off.
    void timeChangedTo(double secondsSinceReferenceDate);
    // The away rule: more than 3 hours since the settings were saved brings back the present.
    void didBecomeActive();
    void setNowFlagIfNecessary() { didBecomeActive(); }

    // ---- map mode ----
    // Stores the mode without side effects (settings, bookmarks).
    void setMapMode(MapMode mode) { mapMode_ = mode; }
    // The user's switch: clears the pivot on a change; in 3D pivots on the selection (or the home body)
    // with a 30-degree field.
    void changeMapMode(MapMode mode);

    // ---- selection ----
    const CelestialObjectPtr& selectedObject() const { return selectedObject_; }
    // Shows the card with the object, or (nothing) clears tracking and fades the card out.
    void setSelectedObject(CelestialObjectPtr object);
    void buttonPressed() { setSelectedObject(nullptr); }

    // The usage sampler of this view: rate 0.1 while the view is on screen, 0 while it is not.
    std::shared_ptr<SkyViewSampler> sampler;

    // ---- attached parts ----
    // The main screen's buttons; it detaches them (nullptr) before they go.
    SkyViewButton* nowButton = nullptr;
    SkyViewButton* compassToggleButton = nullptr;
    std::shared_ptr<SummaryCard> summaryBoxViewController;
    // The GPU view whose size the update reads and into which frames are drawn.
    MetalView* metalView = nullptr;
    std::unique_ptr<Renderer> renderer;

    // ---- state ----
    CelestialObjectPtr pivotObject;
    CelestialObjectPtr targetPivotObject;
    CelestialObjectPtr trackingObject;
    Camera camera;
    std::uint64_t counter = 0;
    Vec2d firstTouch{0, 0};
    bool trackingFlag = true;
    bool starLabelsFlag = true;
    double pivotDistance = 0;
    double targetPivotDistance = 0;
    double transitParameter = 0;
    double starLimitingMagnitude = 0;
    double starLimitingMagnitudeParameter = 0;
    double deepSkyLimitingMagnitude = 0;
    double deepSkyLimitingMagnitudeParameter = 0;
    double azimuth = 0;  // radians, from north through east
    double altitude = 0; // radians
    double previousTime = 0;
    double currentTime = 0;
    // The coordinates panel's hidden state (persisted as "infoBarIsHidden").
    bool coordinatesViewHidden = false;
    bool constellationLinesFlag = true;
    bool constellationLabelsFlag = true;
    bool latinConstellationNamesFlag = true;
    bool constellationArtFlag = true;
    bool constellationBoundariesFlag = false;
    bool deepSkyAbstractFlag = false;
    bool deepSkyRealisticFlag = true;
    bool deepSkyObjectNames = true;
    bool planetLabelsFlag = true;
    bool equatorialGridFlag = true;
    bool eclipticGridFlag = false;
    bool galacticGridFlag = false;
    bool altazimuthalGridFlag = false;
    bool eclipticFlag = true;
    const bool main;

    // Clocks, replaceable by tests: the monotonic media time in seconds, and the present moment as a
    // Julian date.
    std::function<double()> mediaTime;
    std::function<double()> nowJulianDate;

    // ---- life cycle ----
    // Loads the settings, shows the card when something is selected and announces disabled tracking.
    // Call once the card and buttons are attached (the window's view has loaded).
    void viewDidLoad();
    // Makes the renderer for the view's pixel formats; needs the GPU device (a current GL context).
    void setupMetal(gpu::PixelFormat colorPixelFormat = gpu::PixelFormat::rgba8Unorm,
                    gpu::PixelFormat depthStencilPixelFormat = gpu::PixelFormat::depth32Float);
    // The main screen shows the sky (also when a menu leaves it) or hides it (also when a menu covers
    // it): frames, the usage sampler's rate and the buttons follow.
    void viewDidAppear();
    void viewWillDisappear();
    // Un-pause and pause the frames. The first frame after a pause counts no sky time for the pause.
    void startAnimation();
    void stopAnimation();
    bool isPaused() const { return paused_; }
    // The application resigns or becomes active (the main instance also saves and applies the away rule).
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    // Follows the application's will-resign-active and did-become-active broadcasts with the two
    // operations above (again from scratch on each call). viewDidLoad calls it.
    void setupNotifications();

    // ---- settings ----
    // Writes every persisted key in one batch, then logs "Saved settings".
    void saveSettings();
    void loadSettings();

    // ---- the frame ----
    // One frame: update, then, when the view has a drawable, draw it through the renderer.
    void drawInMTKView(MetalView& view);
    void update();
    void updateViewportSize();
    void updateDate() override;
    void automaticLimitingMagnitudes();
    void updateMetalRenderSettings();
    void updateFPS();
    // The camera handed to the renderer: a copy with near 0.01 and far 1e5 light-years and the view's
    // current pixel size.
    Camera drawingCamera() const;
    // The last measured frames per second (shared by every sky view).
    static double framesPerSecond();
    // Whether the next frames change anything beyond the clock: a drag, pinch, animated move, tracking,
    // sky time faster than the clock, or a last frame that left part of the sky for the next ones (the
    // renderer's pending work: stars not loaded yet, a constellation picture fading). The window draws at
    // full rate while this holds, else slowly.
    bool needsFullFrameRate() const;

    // ---- camera helpers ----
    void getHorizontalCoordinates();
    void lookAtPoint(const Vec3d& point);
    void lookAtObject(const CelestialObjectPtr& object);
    // Where the frame draws the object, placed at the view's date, for the camera's eye: a body where
    // the light now reaching the eye left it, any other object at its position.
    Vec3d drawnPosition(const CelestialObject& object) const;
    void use_altitude_azimuth();
    void clipAltitudeAzimuthToHorizon();
    void calculateCompassVectors();

    // ---- touches (points, origin at the top-left, y down) ----
    void touchesBeganWithView(MetalView& view, const std::vector<Touch>& touches,
                              const TouchEvent& event) override;
    void touchesMovedWithView(MetalView& view, const std::vector<Touch>& touches,
                              const TouchEvent& event) override;
    void touchesEndedWithView(MetalView& view, const std::vector<Touch>& touches,
                              const TouchEvent& event) override;
    // Turns the view by a drag in normalised units (x right, y up, each axis divided by its side).
    void panWithDelta(const Vec2d& delta);
    // Zooms by the ratio (at most 1.2 in one step; not finite or not positive: ignored) and rolls by the
    // angle (radians).
    void pinchWithRatio(double ratio, double angle);
    // Picks and selects the object at tap coordinates (0..1 from the top-left).
    void selectObjectAt(const Vec2d& tap);
    // The object that a tap at those coordinates would pick (nothing when none qualifies); changes nothing.
    CelestialObjectPtr objectAt(const Vec2d& tap) const;
    void selectAndLookAt(const CelestialObjectPtr& object);
    void trackObject();
    void goToTargetWithObject(const CelestialObjectPtr& object, bool animated);
    void doTargetObject();

    // ---- orientation and compass ----
    void trackOrientation();
    // Tracking is on and there is a motion sensor to follow (without one the view stays free whatever
    // trackingFlag says).
    bool followsDevice() const;
    void toggleCompass();
    // Turns tracking on; without a motion sensor says so and leaves it off.
    void enableCompass();
    void disableCompass();
    void confirmCompassDisable();
    // As the view loads, with tracking off: announces it when the device has a motion sensor, and
    // without one only while no tracking choice is stored yet (the first start).
    void alertIfCompassTrackingIsDisabled();
    void setCompassTracking(bool on);

    // ---- other actions ----
    void toggleTimeControl();
    // Whether the time panel is shown (false when the window does not say).
    bool hasTimeControl() const { return host.timeControlShown && host.timeControlShown(); }
    void showRatingDialog();

    // ---- bookmarks ----
    Bookmark makeBookmark() const;
    // Restores the view of the record. Values that are not finite fall back to the camera's defaults,
    // the field of view is kept within the pinch limits and an up vector along forward is rebuilt.
    void applyBookmark(const Bookmark& bookmark);

    // The narrowest field of view the pinch allows for the current screen width, radians.
    double minimumFieldOfView() const;

private:
    void setup();
    void levelHorizon();
    void noteInteraction();
    // Asks the view for a frame: the moment or the clock's run changed.
    void redrawForTime();

    double julianDate_ = 0;
    MapMode mapMode_ = MapMode::planetarium;
    bool nowFlag_ = true;
    double deltaTimePerSecond_ = 0;
    CelestialObjectPtr selectedObject_;
    bool paused_ = true;
    // No frame has run since construction or the last pause: the next one counts no sky time.
    bool restartClock_ = true;
    // The view changed in the last frame (touch, animation); the window keeps its full rate.
    bool moved_ = false;
    double lastInteraction_ = 0;
    ObserverToken resignObserver_;
    ObserverToken activeObserver_;
    std::shared_ptr<SampledSkyView> sampledView_;
};

} // namespace orvella
