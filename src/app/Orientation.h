#pragma once
// Where the device points: the directions of east, north and the zenith in the device's own axes, read
// from the shared motion provider in the best reference frame it offers, corrected for the magnetic
// declination, a manual heading offset (frames without a heading), the interface orientation and the
// way the device is held. The sky view turns these into its camera each frame while tracking is on.

#include <cstdint>
#include <memory>

#include "foundation/Vec.h"
#include "platform/MotionProvider.h"
#include "platform/NotificationCenter.h"

namespace orvella {

class Orientation {
public:
    enum class TrackingMode : std::int32_t { high = 0, low = 1 };

    // The main screen's broadcast after a change of size or orientation; the interface orientation is
    // read again then.
    static constexpr const char* kChangedSizeOrOrientation =
        "MainScreenViewController.changedSizeOrOrientation";

    Vec3d eastInDeviceBasis{0, 0, 0};
    Vec3d northInDeviceBasis{0, 0, 0};
    Vec3d zenithInDeviceBasis{0, 0, 0};
    // The device's y axis (up along the screen) and z axis (out of the screen) in (east, north, zenith)
    // components.
    Vec3d deviceY{0, 0, 0};
    Vec3d deviceZ{0, 0, 0};
    // Consecutive updates without a sample.
    std::int64_t nilCount = 0;
    // Heading offset of the arbitrary-heading frames, radians (dragging the sky aligns it).
    double azimuthParameter = 0;
    TrackingMode trackingMode = TrackingMode::high;
    // 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right.
    int interfaceOrientation = 1;

    // Uses the given provider (the shared one when none is given), asks for samples every 1/60 s, follows
    // the main screen's size broadcast and the application's becoming active, and starts the updates.
    explicit Orientation(std::shared_ptr<MotionProvider> provider = nullptr);

    // Made on first use with the shared motion provider.
    static Orientation& shared();
    // Replaces the shared tracker (tests; start-up after installing a provider).
    static void setShared(std::shared_ptr<Orientation> orientation);

    MotionProvider& motionManager() const { return *provider_; }

    // (Re)starts the updates in the best frame offered: true north, else magnetic north, else arbitrary.
    void start();
    void applicationDidBecomeActive() { start(); }
    // interfaceOrientation = that of the screen showing the application's window: how far the screen is
    // turned from its natural orientation (the motion sensor's axes are the natural ones); 1 when there
    // is no window or screen.
    void interfaceOrientationChanged();
    // The interface orientation of a screen turned by this many degrees from its natural orientation
    // (0, 90, 180, 270; anything else counts as 0).
    static int interfaceOrientationForRotation(int degrees);
    // Recomputes every vector from the newest sample.
    void updateVectors();
    void update() { updateVectors(); }

    bool hasCompass() const;
    bool hasGyroscope() const;
    // The device has a sensor that gives its attitude (the provider offers a reference frame): without
    // one there is nothing for the sky view to follow.
    bool hasMotionSensor() const;
    bool validDeviceMotionAttitude() const;

private:
    std::shared_ptr<MotionProvider> provider_;
    ObserverToken sizeObserver_;
    ObserverToken activeObserver_;
};

} // namespace orvella
